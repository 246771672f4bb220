# Where `cmake --install` (and `make install`) puts marvoc, below the install prefix:
#   bin/marvoc
#   share/marvoc/                 OPCODES.RES and the demo drive (DEMO.NES, MORE.NES/)
#   share/man/man1/marvoc.1.gz
#   share/doc/marvoc/README.md    for users of the installed program, with the copyright
#                                 and the changelog
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS marvoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The linker gathers every object's compiler identification into a .comment section that
# nothing reads at run time: the installed program goes without it (after any strip, which
# keeps it).
install(CODE "
  set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/marvoc\")
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section .comment \"\${program}\"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"objcopy could not remove .comment from \${program}\")
  endif()")
install(FILES ${CMAKE_SOURCE_DIR}/examples/OPCODES.RES ${CMAKE_SOURCE_DIR}/examples/DEMO.NES
        DESTINATION ${CMAKE_INSTALL_DATADIR}/marvoc)
# The demo directory's README.md is for readers of the source tree; the installed README
# describes the demo drive to its users (and documentation belongs below share/doc).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/MORE.NES DESTINATION ${CMAKE_INSTALL_DATADIR}/marvoc
        PATTERN README.md EXCLUDE)

# Compresses IN into OUT the way Debian wants documentation: gzip -9 without name or time stamp,
# so the same input always gives the same bytes.
function(marvoc_gzip in out)
  add_custom_command(OUTPUT ${out} COMMAND gzip -9n -c ${in} > ${out} DEPENDS ${in})
endfunction()

# The copyright file beside the README is Debian's machine-readable form of LICENSE: its
# copyright line and its terms, the terms as continuation lines (a leading blank, " ." for an
# empty line).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE MARVOC_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" MARVOC_COPYRIGHT "${MARVOC_LICENSE}")
set(MARVOC_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${MARVOC_LICENSE}" "Permission is hereby granted" MARVOC_TERMS_START)
if(NOT MARVOC_COPYRIGHT OR MARVOC_TERMS_START LESS 0)
  message(FATAL_ERROR "LICENSE holds no copyright line or no Expat terms")
endif()
string(SUBSTRING "${MARVOC_LICENSE}" ${MARVOC_TERMS_START} -1 MARVOC_LICENSE_TERMS)
string(STRIP "${MARVOC_LICENSE_TERMS}" MARVOC_LICENSE_TERMS)
string(REPLACE "\n\n" "\n.\n" MARVOC_LICENSE_TERMS "${MARVOC_LICENSE_TERMS}")
string(REPLACE "\n" "\n " MARVOC_LICENSE_TERMS " ${MARVOC_LICENSE_TERMS}")
configure_file(${CMAKE_SOURCE_DIR}/doc/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The man page carries the version and the data folder of this build.
configure_file(${CMAKE_SOURCE_DIR}/doc/marvoc.1.in ${CMAKE_BINARY_DIR}/marvoc.1 @ONLY)
marvoc_gzip(${CMAKE_BINARY_DIR}/marvoc.1 ${CMAKE_BINARY_DIR}/marvoc.1.gz)
add_custom_target(marvoc_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/marvoc.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/marvoc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The repository's README.md speaks to those who build from source; the installed one to those
# who run the installed program, with this build's folders in it.
configure_file(${CMAKE_SOURCE_DIR}/doc/README.installed.md.in ${CMAKE_BINARY_DIR}/README.md @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

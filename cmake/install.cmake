# Where `cmake --install` (and `make install`) puts marvoc, below the install prefix:
#   bin/marvoc
#   share/marvoc/                 OPCODES.RES and the demo drive (DEMO.NES, MORE.NES/)
#   share/man/man1/marvoc.1.gz
#   share/doc/marvoc/README.md    with the Debian package's copyright and changelog
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS marvoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/OPCODES.RES ${CMAKE_SOURCE_DIR}/examples/DEMO.NES
        DESTINATION ${CMAKE_INSTALL_DATADIR}/marvoc)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/MORE.NES DESTINATION ${CMAKE_INSTALL_DATADIR}/marvoc)

# Compresses IN into OUT the way Debian wants documentation: gzip -9 without name or time stamp,
# so the same input always gives the same bytes.
function(marvoc_gzip in out)
  add_custom_command(OUTPUT ${out} COMMAND gzip -9n -c ${in} > ${out} DEPENDS ${in})
endfunction()

# The man page carries the version and the data folder of this build.
configure_file(${CMAKE_SOURCE_DIR}/doc/marvoc.1.in ${CMAKE_BINARY_DIR}/marvoc.1 @ONLY)
marvoc_gzip(${CMAKE_BINARY_DIR}/marvoc.1 ${CMAKE_BINARY_DIR}/marvoc.1.gz)
add_custom_target(marvoc_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/marvoc.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/marvoc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

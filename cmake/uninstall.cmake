# Removes what `cmake --install BUILD` last put down, as BUILD/install_manifest.txt lists it
# (`make uninstall` runs this on the Release build that `make install` used):
#   cmake -DBUILD_DIR=build-release [-DSTAGE=$DESTDIR] -P cmake/uninstall.cmake
# Every listed file below the prefix goes (below STAGE when given). Of the folders left empty,
# those that are marvoc's own (a folder named marvoc below the prefix and what it holds) go
# too; below a staging folder (STAGE, the DESTDIR of the install) every folder left empty goes,
# up to STAGE itself. Shared folders of a real prefix (bin, share/man/man1) stay even when
# empty: other programs install there.
cmake_minimum_required(VERSION 3.20)

if(NOT BUILD_DIR)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=DIR [-DSTAGE=DIR] -P uninstall.cmake")
endif()
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "nothing to uninstall: ${manifest} is missing (install from ${BUILD_DIR} first)")
endif()
file(STRINGS ${BUILD_DIR}/CMakeCache.txt prefix_entry REGEX "^CMAKE_INSTALL_PREFIX:")
string(REGEX REPLACE "^[^=]*=" "" prefix "${prefix_entry}")
if(STAGE)
  get_filename_component(STAGE "${STAGE}" ABSOLUTE)
endif()

# Whether DIR is one this uninstall may remove once it is empty.
function(marvoc_removable_folder dir result)
  set(${result} FALSE PARENT_SCOPE)
  if(STAGE)
    string(FIND "${dir}/" "${STAGE}/" at)
    if(at EQUAL 0 AND NOT dir STREQUAL STAGE)
      set(${result} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  file(RELATIVE_PATH below_prefix "${prefix}" "${dir}")
  if(NOT below_prefix MATCHES "^\\.\\./" AND below_prefix MATCHES "(^|/)marvoc(/|$)")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# The manifest holds the paths below the prefix as the program sees them, without DESTDIR.
file(STRINGS ${manifest} installed)
set(folders)
foreach(entry ${installed})
  # Only what lies below the prefix: a manifest is a file anyone who can write the build folder
  # can change, and uninstalling is often done as root.
  string(FIND "${entry}" "${prefix}/" at)
  if(NOT at EQUAL 0 OR entry MATCHES "(^|/)\\.\\.(/|$)")
    message(WARNING "not removed: ${entry} is not below the prefix ${prefix}")
    continue()
  endif()
  set(file "${STAGE}${entry}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# A folder goes when it is removable and empty (rmdir removes nothing else, even if a file
# appears meanwhile); then its parent is looked at again, so the order does not matter.
list(REMOVE_DUPLICATES folders)
while(folders)
  list(POP_FRONT folders folder)
  marvoc_removable_folder("${folder}" removable)
  if(NOT removable OR NOT IS_DIRECTORY "${folder}")
    continue()
  endif()
  execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(STATUS "Removing: ${folder}/")
    get_filename_component(parent "${folder}" DIRECTORY)
    list(APPEND folders "${parent}")
  endif()
endwhile()

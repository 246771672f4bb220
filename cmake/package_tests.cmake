# tests/package/*.sh check what a packager ships rather than the program's behaviour, so they
# run in the plain build only: each builds what it checks (a Release build, the package) on its
# own from the source tree. Each script gets the source folder and this build folder.
if(MARVOC_SANITIZE)
  return()
endif()
file(GLOB MARVOC_PACKAGE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/package/*.sh)
foreach(script ${MARVOC_PACKAGE_SCRIPTS})
  get_filename_component(script_name ${script} NAME_WE)
  add_test(NAME package.${script_name}
           COMMAND bash ${script} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(package.${script_name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endforeach()

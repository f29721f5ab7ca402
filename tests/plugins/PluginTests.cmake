# The export plug-in tests: they load the built plug-ins from the "Export"
# folder, and read every .X file they write back with assimp (a test-only
# dependency).
find_package(assimp REQUIRED)
vesk_test_suite(plugins LIBS model foundation assimp::assimp)
if(TARGET plugins_tests)
  add_dependencies(plugins_tests QrlExport Exp_Tolvane)
endif()

# The export command's tests (tests/app) run the real plug-ins on documents
# and read their files back the same way. That suite is made after this file
# is read, so it is given the reader and the plug-ins once the folder is done.
function(vesk_export_command_readers)
  if(TARGET app_tests)
    target_link_libraries(app_tests PRIVATE assimp::assimp)
    add_dependencies(app_tests QrlExport Exp_Tolvane)
  endif()
endfunction()
cmake_language(DEFER CALL vesk_export_command_readers)

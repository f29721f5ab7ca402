# The export plug-in tests: they load the built plug-ins from the "Export"
# folder, and read every .X file they write back with assimp (a test-only
# dependency).
find_package(assimp REQUIRED)
vesk_test_suite(plugins LIBS model foundation assimp::assimp)
if(TARGET plugins_tests)
  add_dependencies(plugins_tests QrlExport Exp_Tolvane)
endif()

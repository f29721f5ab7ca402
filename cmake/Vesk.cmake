# Helpers shared by every target of the project.

# Code above platform/ is the Windows program's code: its string literals are
# code page 932 bytes, as they were in the Japanese Windows build.
# Standard headers that cannot be compiled so are replaced by the forms in
# cmake/cp932-headers (see docs/build.md).
function(vesk_system_target target)
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  target_include_directories(${target} SYSTEM BEFORE PRIVATE "${VESK_CP932_HEADERS}")
endfunction()
set(VESK_CP932_HEADERS "${CMAKE_CURRENT_LIST_DIR}/cp932-headers")

# A shared object loaded by the program (companion library or plug-in): it keeps
# its own private copy of the static libraries it links and exports only its
# extern "C" Dll_* entry points.
function(vesk_loadable_module target)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
endfunction()

# A static library of the system's own code (foundation, model): position
# independent, hidden symbols, so that a shared object linking it never binds
# to the program's copy (each module keeps its own pools).
function(vesk_static_library target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  vesk_system_target(${target})
endfunction()

# Sources of a folder, found again whenever files are added.
function(vesk_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Resource tables of a module (vesk_add_resources), when the platform offers them.
include(VeskResources OPTIONAL)

# The sanitizer build runs the whole suite a second time in CI: lightly
# optimised, so that it builds and runs quickly and its reports keep their
# frames.
if(VESK_SANITIZE)
  foreach(lang C CXX)
    string(REPLACE "-O2" "-O1" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# vesk_sanitizer_options(<target>): in the sanitizer build, an executable
# carries the runtimes' options itself (cmake/SanitizerOptions.cpp), so that a
# finding fails it and leaks of libraries that are not ours
# (tests/sanitizer.supp) are suppressed, under ctest or run by hand.
function(vesk_sanitizer_options target)
  if(VESK_SANITIZE)
    target_sources(${target} PRIVATE "${VESK_SANITIZER_OPTIONS_SOURCE}")
    target_compile_definitions(${target} PRIVATE
      VESK_SANITIZER_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizer.supp")
  endif()
endfunction()
set(VESK_SANITIZER_OPTIONS_SOURCE "${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp")

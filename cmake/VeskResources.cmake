# vesk_add_resources(<target> <script>... [INCLUDE_DIRS <folder>...])
#
# Compiles the module's resource scripts (the resource compiler's .rc syntax,
# subset described in docs/platform-kernel.md) into a table that is built
# into <target> and registered while the module is loaded, so that
# FindResourceA(module, id, type) finds the module's own resources. Files a
# script names (PNG pictures packed into "PXB" records, BMP files, cursors)
# are taken relative to the script; changing any of them rebuilds the table.
function(vesk_add_resources target)
  cmake_parse_arguments(ARG "" "" "INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vesk_add_resources(${target}): no resource script given")
  endif()
  set(include_args "-I${PROJECT_SOURCE_DIR}/platform/include")
  foreach(dir ${ARG_INCLUDE_DIRS})
    get_filename_component(dir "${dir}" ABSOLUTE)
    list(APPEND include_args "-I${dir}")
  endforeach()
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/vesk_resources/${target}")
  file(MAKE_DIRECTORY "${out_dir}")
  set(index 0)
  foreach(script ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(script "${script}" ABSOLUTE)
    get_filename_component(stem "${script}" NAME_WE)
    set(out "${out_dir}/${stem}_${index}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND vesk_rescomp compile "${script}" "${out}" "${out}.d" ${include_args}
      DEPENDS vesk_rescomp "${script}"
      DEPFILE "${out}.d"
      COMMENT "Compiling resources ${stem} of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
    set_source_files_properties("${out}" PROPERTIES
      INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/platform/include")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

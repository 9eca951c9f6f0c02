# A loadable plug-in module: the host adapters and one entry unit linked into
# one shared object laid out as a VST 3 bundle, which VST 3 hosts load as it
# stands and other hosts load through the .so inside it:
#
#   <build>/modules/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#   <build>/modules/<Name>.so (a copy, where VST2 hosts look)
#
# Everything is hidden but the host entry points: a version script exports
# exactly EXPORTS. ENTRY names the libraries linked whole (the adapters and
# the entry unit with its static initialisers, which nothing in the module
# refers to); DEPS the rest. The target is <Name>_module; the bundle folder is
# left in the DRIFT_MODULE_<Name> cache-free variable of the parent scope.
#
#   drift_plugin_module(<Name> ENTRY <libraries>... EXPORTS <symbols>... [DEPS <libraries>...])
function(drift_plugin_module name)
  cmake_parse_arguments(ARG "" "" "ENTRY;EXPORTS;DEPS" ${ARGN})
  set(bundle "${CMAKE_BINARY_DIR}/modules/${name}.vst3")
  set(folder "${bundle}/Contents/x86_64-linux")

  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map")
  list(SORT ARG_EXPORTS)
  list(JOIN ARG_EXPORTS ";\n    " symbols)
  file(GENERATE OUTPUT "${script}" CONTENT "{\n  global:\n    ${symbols};\n  local:\n    *;\n};\n")
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}.module.cpp")
  file(GENERATE OUTPUT "${stub}" CONTENT "// The ${name} module: everything comes from its libraries.\n")

  add_library(${name}_module MODULE "${stub}")
  set_target_properties(${name}_module PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${folder}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${script}")
  # The entry libraries are loaded whole ahead of everything (their members
  # define what the version script exports), then linked as usual so that
  # their own dependencies follow in order.
  foreach(entry ${ARG_ENTRY})
    target_link_options(${name}_module PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:${entry}>"
                        "LINKER:--no-whole-archive")
  endforeach()
  target_link_libraries(${name}_module PRIVATE ${ARG_ENTRY} ${ARG_DEPS})
  target_link_options(${name}_module PRIVATE "-Wl,--version-script=${script}")
  # The module's own calls to the entry points it exports (the VST 3 factory
  # calls the adapter's creation entry) go to its own definitions: a host
  # that defines the same names itself (a test program that links the
  # libraries and exports its symbols) would otherwise get them, and the
  # module would run the host's copy of the plug-in. GCC's trees bind them
  # at compile time already (no semantic interposition); clang's do not.
  target_link_options(${name}_module PRIVATE "LINKER:-Bsymbolic")
  if(NOT DRIFT_SANITIZE)
    # Every symbol resolved at link time: a host must never meet a missing one.
    target_link_options(${name}_module PRIVATE "-Wl,--no-undefined")
  endif()
  # VST2 hosts scan folders for plain shared objects: the same file again
  # beside the bundle.
  add_custom_command(TARGET ${name}_module POST_BUILD
                     COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:${name}_module>"
                             "${CMAKE_BINARY_DIR}/modules/${name}.so"
                     VERBATIM)
  set(DRIFT_MODULE_${name} "${bundle}" PARENT_SCOPE)
endfunction()

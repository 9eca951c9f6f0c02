# Build-time embedding of files into the module.
#
#   drift_embed_file(<target> INPUT <file> SYMBOL <name>)
#     adds to target a generated unit that defines
#     `unsigned char const <name>[]` and `int const <name>Size`.
#   drift_resource_library(OUTPUT <file.mrf> [RESOURCES <name>=<file>...])
#     writes a resource library (format of MResourceLibrary) from files.
# The system interpreter, as the tests use it (their oracles need its numpy).
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)

function(drift_embed_file target)
  cmake_parse_arguments(ARG "" "INPUT;SYMBOL" "" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_SYMBOL}.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/embedded"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/embed_bytes.py" "${ARG_INPUT}" "${output}" "${ARG_SYMBOL}"
    DEPENDS "${ARG_INPUT}" "${PROJECT_SOURCE_DIR}/tools/embed_bytes.py"
    COMMENT "Embedding ${ARG_SYMBOL}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  # Generated: a translation unit of its own, never merged into a unity batch.
  set_source_files_properties("${output}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(drift_resource_library)
  cmake_parse_arguments(ARG "" "OUTPUT" "RESOURCES" ${ARGN})
  set(files)
  foreach(pair ${ARG_RESOURCES})
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    list(APPEND files "${file}")
  endforeach()
  add_custom_command(OUTPUT "${ARG_OUTPUT}"
    COMMAND drift_reslib "${ARG_OUTPUT}" ${ARG_RESOURCES}
    DEPENDS drift_reslib ${files}
    COMMENT "Writing resource library ${ARG_OUTPUT}"
    VERBATIM)
endfunction()

# One library per source folder, its sources taken from the folder and all its
# sub-folders (sub-folders by concern: text/, containers/, ...). A sub-folder
# with a CMakeLists.txt of its own is a library of its own and is left out.
# Includes name the path from the library root ("text/MString.h"). A folder
# without sources yet becomes an interface library so that dependants can
# already name it.
#
#   drift_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
#
# Libraries, test and benchmark programs are unity builds (DRIFT_UNITY, see
# drift_unity below): a file's file-local helpers (anonymous namespaces,
# static functions, using-declarations) share a translation unit with its
# neighbours' and must not clash with them.

# The libraries' unity batch, unless DRIFT_UNITY_LIBRARY_BATCH names one: 32
# sources in every tree. A larger batch parses the headers its sources share
# fewer times, and the sanitizer trees' clang at -O1 gains more from that
# than GCC at -O3: from an empty cache at 4 jobs, batches of 16 instead of 8
# took about 6 % off the libraries' compile in the Release tree, 16 % in the
# AddressSanitizer and 25 % in the ThreadSanitizer tree, and 32 instead of
# 16 a further 8 % and 29 % in those two. An error still names the source
# file and line it is in.
# The choice is a plain variable of the same name, which every later reader
# (the fuzz build's instrumented copies too) sees instead of the empty entry.
macro(drift_default_batch variable plain sanitized)
  if(${variable} STREQUAL "")
    if(DRIFT_SANITIZE)
      set(${variable} ${sanitized})
    else()
      set(${variable} ${plain})
    endif()
  endif()
endmacro()
drift_default_batch(DRIFT_UNITY_LIBRARY_BATCH 32 32)

# The test and benchmark programs' batch, unless DRIFT_UNITY_BATCH names one:
# 64 sources. The sanitizer trees compile their test programs without
# optimisation, so that parsing the shared headers (GoogleTest, the
# framework's) is about half of a batch's time there: in the
# AddressSanitizer tree, from an empty cache on 3 cores, batches of 64
# instead of 32 took the test programs' compile from 265 to about 225 CPU
# seconds. GCC at -Og gains less, since parsing is about a quarter of a
# Release batch's time (-ftime-report), but a batch also writes only one
# copy of the inline functions its sources share: the first 64 sources of
# the effects tests took 35.7 CPU seconds as one batch against 37.6 as two
# (compiled side by side), and the Release tree's six largest test programs
# 389 against 423 seconds, for a largest batch of 1.5 GB of memory instead
# of 1.2. The larger libraries' batches gain nothing more (the plug-in
# library's first 64 sources at -O1 in the AddressSanitizer tree took
# 62.8 CPU seconds as one batch against 60.4 as two).
# The sanitizer trees' clang gains again from 112: the GUI tests' first 128
# sources at -O0 under AddressSanitizer took 62.8 CPU seconds as one batch
# against 78.1 as two, for about 3.3 GB of memory instead of 1.9; at 112
# the GUI tests' 224 sources compile in two batches and the plug-in's 96
# and the kernel's 75 in one, and the tree's test programs took 448 CPU
# seconds against 525 (from an empty cache at 4 jobs, the two trees built
# side by side). The audio and effects tests keep batches of 64
# (drift_tests BATCH_LIMIT): more of their sources in one batch clash.
drift_default_batch(DRIFT_UNITY_BATCH 64 112)

# Sources under dir, leaving out sub-trees that are libraries of their own.
# Further sub-folders to leave out may follow (relative to dir).
function(drift_collect_sources dir out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  set(skipped ${ARGN})
  foreach(list ${lists})
    get_filename_component(sub "${list}" DIRECTORY)
    list(APPEND skipped "${sub}")
  endforeach()
  foreach(sub ${skipped})
    if(NOT IS_ABSOLUTE "${sub}")
      set(sub "${dir}/${sub}")
    endif()
    list(FILTER found EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Makes target a unity build when DRIFT_UNITY is on: its sources are
# compiled BATCH at a time (in folder order, so neighbours share headers),
# one translation unit per batch. C files stay on their own, and so does
# every file marked SKIP_UNITY_BUILD_INCLUSION (files that interpose C
# library functions, have a main() of their own or are generated; the reason
# is given where the mark is set), and every file with compile options,
# definitions or include folders of its own.
#
# The batch files are written here (drift_unity_batches), not by CMake's
# UNITY_BUILD, whose batches include their sources by absolute path: ours
# include them by their path relative to the batch file, so that a clone in
# another folder compiles the same text and hits the compiler cache. They
# are rewritten only when their text changes. A file's batch is its place
# among ORDER (default: the target's sources) divided by BATCH: a test
# program that builds only some of its sources (DRIFT_TEST_SELECT) keeps
# each of them beside the neighbours it has in the full program, so that its
# batches are parts of batches the full build compiles.
#
#   drift_unity(<target> BATCH <size> [ORDER <sources>...])
function(drift_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "ORDER" ${ARGN})
  if(NOT DRIFT_UNITY)
    return()
  endif()
  # GCC takes every merged source for a header and warns of each test fixture
  # in an anonymous namespace that a test class derives from.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(TARGET ${target} PROPERTY DRIFT_UNITY_BATCH_SIZE ${ARG_BATCH})
  if(ARG_ORDER)
    set_property(TARGET ${target} PROPERTY DRIFT_UNITY_ORDER ${ARG_ORDER})
  endif()
  # At the end of the folder, once its CMakeLists.txt has marked the files
  # that stay on their own.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL drift_unity_batches [[${target}]])")
endfunction()

# Whether source (absolute) can join a batch; the answer in out.
function(drift_unity_mergeable source out)
  set(${out} OFF PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
    return() # C files: not ours to merge (and a language of their own)
  endif()
  foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                   COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value "${source}" ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} ON PARENT_SCOPE)
endfunction()

function(drift_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(batch ${target} DRIFT_UNITY_BATCH_SIZE)
  get_target_property(order ${target} DRIFT_UNITY_ORDER)
  if(NOT order)
    set(order ${sources})
  endif()
  # Sources added after the target was made come after those of the order.
  foreach(source ${sources})
    if(NOT source IN_LIST order)
      list(APPEND order "${source}")
    endif()
  endforeach()
  # The original list, for whoever copies the target's sources (the fuzz
  # build's instrumented libraries).
  set_property(TARGET ${target} PROPERTY DRIFT_SOURCES ${sources})
  # Every mergeable source of the order gets its batch by its place.
  set(place 0)
  foreach(source ${order})
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    drift_unity_mergeable("${source}" mergeable)
    if(NOT mergeable)
      continue()
    endif()
    if(batch EQUAL 0)
      set(number 0)
    else()
      math(EXPR number "${place} / ${batch}")
    endif()
    math(EXPR place "${place} + 1")
    string(MD5 key "${source}")
    set(batch_of_${key} "${number}")
  endforeach()
  # The target's sources by batch; what joins none stays as it is.
  set(kept "")
  set(batches "")
  foreach(source ${sources})
    set(absolute "${source}")
    if(NOT IS_ABSOLUTE "${absolute}")
      set(absolute "${source_dir}/${absolute}")
    endif()
    string(MD5 key "${absolute}")
    if(DEFINED batch_of_${key})
      set(name "${batch_of_${key}}")
      if(NOT name IN_LIST batches)
        list(APPEND batches "${name}")
        set(members_${name} "")
      endif()
      list(APPEND members_${name} "${absolute}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  foreach(name ${batches})
    list(LENGTH members_${name} count)
    if(count LESS 2)
      list(APPEND kept ${members_${name}}) # a batch of one is the file itself
      continue()
    endif()
    set(text "// Sources of ${target} compiled as one translation unit (DRIFT_UNITY).\n")
    foreach(member ${members_${name}})
      # Sources outside the clone (an SDK's, installed by the system) by
      # their absolute path, the same from every clone.
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${member}" NORMALIZE in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${member}" NORMALIZE in_build)
      if(in_source OR in_build)
        file(RELATIVE_PATH relative "${folder}" "${member}")
      else()
        set(relative "${member}")
      endif()
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    set(file "${folder}/unity_${name}.cpp")
    set(old "")
    if(EXISTS "${file}")
      file(READ "${file}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${file}" "${text}")
    endif()
    list(APPEND kept "${file}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# The paths of the build and source trees that a target's sources need (test
# modules, fixtures, tools): DriftBuildPaths.h, generated in the build tree,
# names each as a macro for a string defined in a generated source of the
# target's own. The header reads the same in every clone, so the sources
# that include it hit the compiler cache from another clone, which -D
# options with a clone's paths would prevent on every source of the target;
# the definitions (a few strings) are compiled without the cache, since
# they differ in every clone. Values may hold generator expressions
# ($<TARGET_FILE:...>); a target may be given paths by more than one call.
#
#   drift_build_paths(<target> <macro> <value> [<macro> <value>]...)
function(drift_build_paths target)
  get_target_property(macros ${target} DRIFT_BUILD_PATHS)
  if(NOT macros)
    set(macros "")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
    target_include_directories(${target} PRIVATE "${folder}")
    set_source_files_properties("${folder}/DriftBuildPaths.cpp" PROPERTIES GENERATED ON)
    add_library(${target}_paths OBJECT "${folder}/DriftBuildPaths.cpp")
    set_target_properties(${target}_paths PROPERTIES CXX_COMPILER_LAUNCHER "")
    target_link_libraries(${target} PRIVATE ${target}_paths)
    # Written once all of the folder's calls are in.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL drift_build_paths_files [[${target}]])")
  endif()
  set(arguments ${ARGN})
  list(LENGTH arguments count)
  while(count GREATER 1)
    list(POP_FRONT arguments macro value)
    list(APPEND macros "${macro}")
    set_property(TARGET ${target} PROPERTY DRIFT_BUILD_PATH_${macro} "${value}")
    list(LENGTH arguments count)
  endwhile()
  set_property(TARGET ${target} PROPERTY DRIFT_BUILD_PATHS "${macros}")
endfunction()

function(drift_build_paths_files target)
  get_target_property(macros ${target} DRIFT_BUILD_PATHS)
  set(header "// The paths that the sources of ${target} use (drift_build_paths, generated by CMake).\n#pragma once\n")
  set(source "// The paths that the sources of ${target} use (drift_build_paths, generated by CMake).\n")
  foreach(macro ${macros})
    get_target_property(value ${target} DRIFT_BUILD_PATH_${macro})
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND header "extern char const DriftBuildPath_${macro}[];\n#define ${macro} DriftBuildPath_${macro}\n")
    string(APPEND source "extern char const DriftBuildPath_${macro}[] = \"${value}\";\n")
  endforeach()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
  set(old "")
  if(EXISTS "${folder}/DriftBuildPaths.h")
    file(READ "${folder}/DriftBuildPaths.h" old)
  endif()
  if(NOT old STREQUAL header)
    file(WRITE "${folder}/DriftBuildPaths.h" "${header}")
  endif()
  file(GENERATE OUTPUT "${folder}/DriftBuildPaths.cpp" CONTENT "${source}")
endfunction()

# With DRIFT_PCH, each family of targets (the libraries of more than one
# translation unit, the test programs, the benchmark programs) shares one
# precompiled header of the outside headers most of its sources include: it
# is compiled once, by the family's owner, instead of parsed once per
# translation unit. The owner is an empty target of the family's kind, so
# that it is compiled with the family's options (-fPIC or -fPIE too), and
# defines no macros of its own, so that a member's definitions (paths of
# fixtures and modules, the VST 3 SDK's RELEASE) only add to the header's.
#
#   drift_pch_owner(<owner> LIBRARY|PROGRAM <headers>...)
function(drift_pch_owner owner kind)
  set(source "${PROJECT_BINARY_DIR}/${owner}.cpp")
  if(kind STREQUAL "PROGRAM")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles a shared precompiled header.\nint main() { return 0; }\n")
    add_executable(${owner} "${source}")
  else()
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles a shared precompiled header.\n")
    add_library(${owner} OBJECT "${source}")
  endif()
  target_precompile_headers(${owner} PRIVATE ${ARGN})
endfunction()

function(drift_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  drift_collect_sources("${CMAKE_CURRENT_SOURCE_DIR}" sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # A library's own options (DRIFT_LIBRARY_OPTIONS_<name>) come after the
    # common ones and so win where they disagree.
    target_compile_options(${name} PRIVATE ${DRIFT_LIBRARY_OPTIONS} ${DRIFT_LIBRARY_OPTIONS_${name}})
    # A library's own batch (DRIFT_UNITY_LIBRARY_BATCH_<name>) where one is
    # given: the sanitizer trees compile some libraries unoptimised, and
    # those, like the test programs there, gain from larger batches.
    set(batch ${DRIFT_UNITY_LIBRARY_BATCH})
    if(NOT "${DRIFT_UNITY_LIBRARY_BATCH_${name}}" STREQUAL "")
      set(batch ${DRIFT_UNITY_LIBRARY_BATCH_${name}})
    endif()
    drift_unity(${name} BATCH ${batch})
    list(LENGTH sources units)
    if(DRIFT_UNITY AND batch EQUAL 0)
      set(units 1) # a batch size of 0: the whole library in one
    elseif(DRIFT_UNITY)
      math(EXPR units "(${units} + ${batch} - 1) / ${batch}")
    endif()
    # The shared header is compiled with the common options only.
    if(DRIFT_PCH AND units GREATER 1 AND NOT DRIFT_LIBRARY_OPTIONS_${name})
      if(NOT TARGET drift_library_pch)
        drift_pch_owner(drift_library_pch LIBRARY
          <cmath> <cstdint> <cstring> <algorithm> <atomic> <memory> <string> <vector>)
        target_compile_options(drift_library_pch PRIVATE ${DRIFT_LIBRARY_OPTIONS})
        drift_unity(drift_library_pch BATCH ${DRIFT_UNITY_LIBRARY_BATCH})
      endif()
      target_precompile_headers(${name} REUSE_FROM drift_library_pch)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(drift::${name} ALIAS ${name})
endfunction()

# What every test program's sources are compiled with (and the owner of the
# precompiled header they share, which needs the same options).
function(drift_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  # The code under test keeps the build's optimisation; the test code itself
  # does not need -O3, whose compile time is a good part of a Release build.
  # -Og optimises what the compiler can optimise quickly: the test programs
  # compile about a fifth faster than at -O1 and run about as fast.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Og>)
  cmake_parse_arguments(ARG "" "BATCH_LIMIT" "" ${ARGN})
  set(batch ${DRIFT_UNITY_BATCH})
  if(ARG_BATCH_LIMIT AND ARG_BATCH_LIMIT LESS batch)
    set(batch ${ARG_BATCH_LIMIT})
  endif()
  drift_unity(${target} BATCH ${batch} ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# Test sources that are engines rather than tests (references computed by
# their definitions, a harness that draws and compares the data of
# thousands of calls) get the optimisation of the code under test instead
# of the test programs' own: DRIFT_TEST_ENGINE_OPTIONS where it is set (the
# sanitizer trees, whose test programs are compiled without optimisation),
# else -O3 in a Release tree, whose test programs also run on an emulated
# processor, where the engines' loops at -Og took about half as long again.
# They are compiled on their own, outside the unity batches and the shared
# precompiled header. Paths are relative to the calling folder.
#
#   drift_test_engines(<sources>...)
function(drift_test_engines)
  set(options "${DRIFT_TEST_ENGINE_OPTIONS}")
  if(NOT options)
    set(options "$<$<CONFIG:Release>:-O3>")
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${options}" SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# One GoogleTest executable per test folder (its sub-folders mirror the
# library's); every test is registered with CTest on its own so that failures
# are reported by name (with DRIFT_TESTS_PER_SUITE, every test suite). Test support headers are found from the folder itself
# ("xml/XmlTestSupport.h") or from tests/ ("kernel/events/MEventTestSupport.h").
#
#   drift_tests(<name> DEPS <targets>... [EXCLUDE <sub-folders>...] [BATCH_LIMIT <n>])
# EXCLUDE names sub-folders holding sources of other targets (helper modules,
# tools) that must not join the test executable. BATCH_LIMIT keeps the
# program's unity batches to at most n sources where DRIFT_UNITY_BATCH is
# larger (a program whose file-local names clash in larger batches).
function(drift_tests name)
  cmake_parse_arguments(ARG "" "BATCH_LIMIT" "DEPS;EXCLUDE" ${ARGN})
  drift_collect_sources("${CMAKE_CURRENT_SOURCE_DIR}" sources ${ARG_EXCLUDE})
  set(all_sources ${sources})
  if(DRIFT_TEST_SELECT)
    drift_select_test_sources(sources "${DRIFT_TEST_SELECT}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  drift_test_options(${name} BATCH_LIMIT "${ARG_BATCH_LIMIT}" ORDER ${all_sources})
  if(DRIFT_PCH)
    if(NOT TARGET drift_test_pch)
      drift_pch_owner(drift_test_pch PROGRAM
        <gtest/gtest.h> <vector> <string> <cmath> <cstring> <thread> <memory> <atomic> <algorithm>)
      drift_test_options(drift_test_pch)
    endif()
    target_precompile_headers(${name} REUSE_FROM drift_test_pch)
  endif()
  if(DRIFT_TESTS_PER_SUITE)
    # One CTest entry per test suite ("Suite.*"): one process per suite
    # instead of one per test, for builds whose processes are slow to start
    # (the sanitizer runtimes). In a tree that runs only some tests, each
    # entry runs the selected tests of its suite.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    file(GENERATE OUTPUT "${script}" CONTENT
"set(exe \"$<TARGET_FILE:${name}>\")
set(workdir \"${CMAKE_CURRENT_SOURCE_DIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/DriftTestSuites.cmake\")
drift_add_test_suites(\"${name}\" \"\${exe}\" \"\${workdir}\" [==[${DRIFT_TEST_SELECT}]==] [==[${DRIFT_TEST_EXCLUDE}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  else()
    include(GoogleTest)
    # A test that calls GTEST_SKIP() (a wide kernel build on a processor
    # below its level, say) shows as skipped, not as passed.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES TIMEOUT 120 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] 1 test"
                         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
endfunction()

# The suites named X11* of a test executable, which need the X server, carry
# the CTest label x11 and share one resource lock (tests/gui/X11Labels.cmake,
# run by CTest after the tests are listed). Call it in the folder that
# registers the executable's tests.
#
#   drift_label_x11_suites(<test executable target>)
function(drift_label_x11_suites target)
  if(NOT TARGET ${target})
    return()
  endif()
  if(DRIFT_TESTS_PER_SUITE)
    set(per_suite ON)
  else()
    set(per_suite OFF)
  endif()
  set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_x11_labels.cmake")
  file(GENERATE OUTPUT "${labels_script}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
set(per_suite ${per_suite})
include(\"${PROJECT_SOURCE_DIR}/tests/gui/X11Labels.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
endfunction()

# One Google Benchmark executable per bench folder.
function(drift_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  drift_collect_sources("${CMAKE_CURRENT_SOURCE_DIR}" sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  drift_unity(${name} BATCH ${DRIFT_UNITY_BATCH})
  # Every benchmark, whether or not the default target builds it
  # (DRIFT_BENCH_IN_ALL).
  if(NOT TARGET drift_benchmarks)
    add_custom_target(drift_benchmarks)
  endif()
  add_dependencies(drift_benchmarks ${name})
  if(NOT DRIFT_BENCH_IN_ALL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(DRIFT_PCH)
    if(NOT TARGET drift_bench_pch)
      drift_pch_owner(drift_bench_pch PROGRAM
        <benchmark/benchmark.h> <vector> <chrono> <cmath> <algorithm> <string> <memory>)
      target_link_libraries(drift_bench_pch PRIVATE benchmark::benchmark)
      drift_unity(drift_bench_pch BATCH ${DRIFT_UNITY_BATCH})
      if(NOT DRIFT_BENCH_IN_ALL)
        # Built when a benchmark that shares it is.
        set_target_properties(drift_bench_pch PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
    target_precompile_headers(${name} REUSE_FROM drift_bench_pch)
  endif()
endfunction()

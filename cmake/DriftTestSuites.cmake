# Run by CTest when it reads the test list (a TEST_INCLUDE_FILES script):
# asks a GoogleTest executable for its tests and registers one CTest entry
# per test suite, named "<Suite>.*" so that the usual name patterns still
# select it. A program that is missing or cannot list its tests becomes a
# failing entry, never a silently empty suite.
#
# With a selection (a tree that runs only some tests, DRIFT_TEST_SELECT and
# DRIFT_TEST_EXCLUDE), an entry runs only the tests of its suite whose
# "Suite.Test" names match `select` and not `exclude`, the names a ctest -R
# and -E would have matched in a tree with an entry per test; a suite
# without such a test gets no entry.
#
#   drift_add_test_suites(<name> <exe> <workdir> [<select> [<exclude>]])
function(drift_add_test_suites name exe workdir)
  set(select "${ARGV3}")
  set(exclude "${ARGV4}")
  set(selecting FALSE)
  if(NOT select STREQUAL "" OR NOT exclude STREQUAL "")
    set(selecting TRUE)
  endif()
  if(NOT EXISTS "${exe}")
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  execute_process(COMMAND "${exe}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(WARNING "${exe} --gtest_list_tests failed (${result}): ${errors}")
    add_test("${name}_NOT_LISTED" "${exe}" --gtest_list_tests)
    return()
  endif()
  # A list separator in a type or value comment must not split lines.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column: "Suite." or "Prefix/Suite.",
    # perhaps followed by a "# TypeParam = ..." comment; its tests follow,
    # indented, each perhaps followed by a "# GetParam() = ..." comment.
    if(line MATCHES "^([A-Za-z_0-9/]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
      set(tests_${suite} "")
      set(whole_${suite} TRUE)
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([A-Za-z_0-9/]+)")
      set(test "${suite}.${CMAKE_MATCH_1}")
      if((NOT select STREQUAL "" AND NOT test MATCHES "${select}") OR
         (NOT exclude STREQUAL "" AND test MATCHES "${exclude}"))
        set(whole_${suite} FALSE)
      else()
        math(EXPR count_${suite} "${count_${suite}} + 1")
        list(APPEND tests_${suite} "${test}")
      endif()
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    if(selecting AND count_${suite} EQUAL 0)
      continue()
    endif()
    if(whole_${suite})
      set(filter "${suite}.*")
    else()
      string(REPLACE ";" ":" filter "${tests_${suite}}")
    endif()
    add_test("${suite}.*" "${exe}" "--gtest_filter=${filter}")
    # No time limit of its own: a whole suite under a sanitizer on a small
    # machine (the product's sound suites on 2 cores) runs past any fixed
    # one; the caller's ctest --timeout applies (scripts/test).
    set_tests_properties("${suite}.*" PROPERTIES WORKING_DIRECTORY "${workdir}")
  endforeach()
  # A tree without timings of earlier runs (a fresh clone) starts the suites
  # of most tests first, so that the longest ones (the product's sound
  # suites, the wide kernels' harness, each dozens of tests) do not start
  # last and leave the other jobs idle while they finish. A few suites take
  # far longer than their count of tests says: they play in real time or
  # wait for every background build (the settle test: 79 s alone at the end
  # of the ThreadSanitizer tree's run on 2 cores, the rest of its tests
  # done after about 50); they start first, longest first, at their
  # seconds on 2 cores in the slowest tree (a suite's count stays below
  # 1,000).
  set(long_suites
      ProductAutomation 80 ProductSound/EveryControl 100 XmlMemoryReader 55 X11ProductEditorVST3Host 50
      Product/RealTimeProbe 50 X11ProductEditorVST2Host 40 X11RealTimeProbe 36 ProductSound/EveryDefault 35
      Wide/WideHarness 28 ProductFullPath 26)
  foreach(suite IN LISTS suites)
    if(NOT selecting OR count_${suite} GREATER 0)
      set(cost "${count_${suite}}")
      list(FIND long_suites "${suite}" at)
      if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET long_suites ${at} seconds)
        math(EXPR cost "1000 + ${seconds}")
      endif()
      set_tests_properties("${suite}.*" PROPERTIES COST "${cost}")
    endif()
  endforeach()
endfunction()

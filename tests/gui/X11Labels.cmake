# Run by CTest after the GUI tests were listed: the tests of the X11 window
# system (suites named X11*) carry the label x11, so that `ctest -L x11`
# runs them alone and `ctest -LE x11` leaves them out, and they hold the
# resource lock x11_display: one at a time, since the server keeps no
# pictures of windows that other tests' windows cover (their pixels are
# read back). Both listings are covered: one CTest entry per test, or one
# per suite ("Suite.*").
execute_process(COMMAND "${exe}" --gtest_list_tests "--gtest_filter=X11*" OUTPUT_VARIABLE listing
                RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_0-9/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(per_suite)
      set_tests_properties("${suite}.*" PROPERTIES LABELS x11 RESOURCE_LOCK x11_display)
    endif()
  elseif(NOT per_suite AND suite AND line MATCHES "^  ([A-Za-z_0-9/]+)")
    set_tests_properties("${suite}.${CMAKE_MATCH_1}" PROPERTIES LABELS x11 RESOURCE_LOCK x11_display)
  endif()
endforeach()

# A tree that runs only the tests whose names match a regular expression
# (DRIFT_TEST_SELECT, the same expression its ctest -R takes) builds only the
# test sources that can hold such a test: a source is kept when it defines no
# test at all (support code), or when the expression matches one of its suite
# names, test names, "Suite.Test" pairs or instantiation prefixes. That is a
# superset of the files whose tests ctest selects, so the selected tests are
# the same as in a tree that builds every source.
#
#   drift_select_test_sources(<list variable> <regex>)
function(drift_select_test_sources out regex)
  set(blank "[ \t\r\n]*")
  set(word "([A-Za-z_0-9]+)")
  set(kept "")
  foreach(source ${${out}})
    file(READ "${source}" text)
    string(REGEX MATCHALL
           "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(${blank}${word}${blank},${blank}${word}"
           tests "${text}")
    string(REGEX MATCHALL
           "(INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)\\(${blank}${word}${blank},${blank}${word}"
           instances "${text}")
    if(NOT tests AND NOT instances)
      list(APPEND kept "${source}")
      continue()
    endif()
    set(names "")
    foreach(match ${tests} ${instances})
      string(REGEX REPLACE "^[A-Z_]+\\(${blank}${word}${blank},${blank}${word}$" "\\1;\\2;\\1.\\2" parts
             "${match}")
      list(APPEND names ${parts})
    endforeach()
    foreach(name ${names})
      if(name MATCHES "${regex}")
        list(APPEND kept "${source}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

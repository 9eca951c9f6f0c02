# Included from tests/audio/CMakeLists.txt: the wide kernel builds' tests.

# The harness's engine draws, copies and compares the arrays of every call.
drift_test_engines(kernels/wide/WideRegistry.cpp)

# The test families' wide builds (probe/), linked into the audio tests.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/probe" "${CMAKE_CURRENT_BINARY_DIR}/kernels/wide/probe")
if(TARGET audio_tests)
  target_link_libraries(audio_tests PRIVATE audio_probe_AVX2 audio_probe_AVX512)
endif()

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  # The lane functions on 10^7 points each against numpy's float64 values.
  add_test(NAME WideLaneMath.MatchesNumpyReference
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/lane_math_reference.py"
                   --tool "$<TARGET_FILE:wide_lane_math_tool>")
  set_tests_properties(WideLaneMath.MatchesNumpyReference PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  # The wide objects keep no code that a portable caller could be linked to,
  # no static initialiser, no 512-bit and no BMI2 instruction.
  add_test(NAME WideBuild.ObjectsShareNoInlineCode
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/check_wide_objects.py"
                   "$<TARGET_OBJECTS:audio_kernels_AVX2>" "$<TARGET_PROPERTY:audio_kernels_AVX512,DRIFT_WIDE_OBJECTS>"
                   "$<TARGET_OBJECTS:audio_probe_AVX2>" "$<TARGET_PROPERTY:audio_probe_AVX512,DRIFT_WIDE_OBJECTS>")
  set_tests_properties(WideBuild.ObjectsShareNoInlineCode PROPERTIES TIMEOUT 120)
  # The renaming that makes the second wide build from the first's objects,
  # on a table of GCC's and clang's names (c++filt reads them back).
  add_test(NAME WideBuild.RenamingKeepsEveryNamesReading
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/check_wide_rename.py")
  set_tests_properties(WideBuild.RenamingKeepsEveryNamesReading PROPERTIES TIMEOUT 60)
  # The saturation curves' worked values and anti-aliased cases are what
  # their closed forms give.
  add_test(NAME WideSaturationFixtures.MatchTheirGenerator
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/saturation_reference.py" --check)
  set_tests_properties(WideSaturationFixtures.MatchTheirGenerator PROPERTIES TIMEOUT 120)
endif()

# The binding tests again with the level forced, each in a process of its own
# (the level is read once per process).
if(TARGET audio_tests)
  foreach(level portable avx2 avx512)
    add_test(NAME WideBinding.UnderForcedLevel_${level} COMMAND audio_tests --gtest_filter=WideBinding.*)
    set_tests_properties(WideBinding.UnderForcedLevel_${level} PROPERTIES
                         ENVIRONMENT DRIFT_KERNEL_LEVEL=${level} TIMEOUT 120)
  endforeach()
endif()

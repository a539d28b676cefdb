# Fails unless CTest reports each suite of PROGRAM (tests/support/SuiteOutcomes.cpp)
# as it ended: a suite whose every case fails, or whose cases fail and skip, as
# failed; one whose every case skips as skipped; one that passes beside a skip
# as passed. The suites are listed by LIST_SUITES, the script that lists every
# test program's suites, into a CTest folder of their own under SCRATCH, and run
# there by CTest, so the program's exit code (its main is the test programs'
# own) and the registration's skip rule are both checked as they are used.
foreach(setting IN ITEMS PROGRAM LIST_SUITES SCRATCH)
  if(NOT ${setting})
    message(FATAL_ERROR "${setting} not given")
  endif()
endforeach()
set(expected FailsThroughout Failed FailsAndSkips Failed SkipsThroughout Skipped PassesAndSkips Passed)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=${PROGRAM}" -D TARGET=suite_outcomes
                        -D "OUTPUT=${SCRATCH}/suites.cmake" -D "WORKING_DIRECTORY=${SCRATCH}" -D TIMEOUT=30
                        -P "${LIST_SUITES}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the suites failed (${result}):\n${output}")
endif()
file(WRITE "${SCRATCH}/CTestTestfile.cmake" "include([==[${SCRATCH}/suites.cmake]==])\n")
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${SCRATCH}" TIMEOUT 60
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

# CTest's line per test: "1/4 Test #1: FailsThroughout .....***Failed    0.01 sec".
set(failures "")
list(LENGTH expected length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET expected ${i} suite)
  list(GET expected ${j} want)
  if(output MATCHES "Test +#[0-9]+: ${suite} \\.+ *(\\*\\*\\*)?([A-Za-z][A-Za-z ]*[a-z])")
    set(got "${CMAKE_MATCH_2}")
  else()
    set(got "not run")
  endif()
  if(NOT got STREQUAL want)
    string(APPEND failures "\n  ${suite}: CTest reports ${got}, expected ${want}")
  endif()
endforeach()
if(result EQUAL 0)
  string(APPEND failures "\n  CTest ended with 0 although suites failed")
endif()
if(failures)
  message(FATAL_ERROR "CTest misreports the test programs' outcomes:${failures}\nCTest's output:\n${output}")
endif()

# Writes one CTest test per GoogleTest suite of PROGRAM into OUTPUT, and the
# list of their names as TARGET_TESTS. Run after each build of the program
# (see GTestSuites.cmake). Each suite is ended as hung after TIMEOUT seconds.
if(NOT TIMEOUT MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "TIMEOUT must be a number of seconds, not \"${TIMEOUT}\"")
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The listing: a suite's name at the start of a line, ending in a dot (and
# perhaps a comment), then its cases indented. Other lines are the program's
# own words.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(enabled_${suite} FALSE)
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      set(enabled_${suite} TRUE)
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script "add_test([=[${suite}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " SKIP_RETURN_CODE 77 TIMEOUT ${TIMEOUT}")
  if(NOT enabled_${suite})
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script ")\n")
endforeach()
list(JOIN suites "]=] [=[" names)
string(APPEND script "set(${TARGET}_TESTS [=[${names}]=])\n")
file(WRITE "${OUTPUT}" "${script}")

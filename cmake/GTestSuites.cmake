# CTest runs each test in a process of its own, and starting a test program
# (loading Qt, and under the sanitizers mapping their shadow memory) costs
# more than most of its cases. So each GoogleTest suite is one CTest test,
# named after the suite, that runs the suite's cases in one process; a case
# that fails still names itself in the suite's output. The suites are listed
# from the program after each build, as gtest_discover_tests lists cases.
# Sets nothing at configure time: the list file defines `<target>_TESTS`.
# Each suite of the program is ended as hung after `timeout` seconds.
set(lumetry_list_suites "${CMAKE_CURRENT_LIST_DIR}/ListGTestSuites.cmake")

function(lumetry_add_test_suites target timeout)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "TARGET=${target}"
            -D "OUTPUT=${list_file}" -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "TIMEOUT=${timeout}"
            -P "${lumetry_list_suites}"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "  set_tests_properties(${target}_NOT_BUILT PROPERTIES TIMEOUT 10)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The native core tests as CTest tests, one per test suite: core.<Suite> runs
# the suite's tests in one process of the test program (a process of the
# sanitized program takes a tenth of a second to start and end, as long as
# most tests take to run).
#
# At configure time, qv_gtest_suites(<target> <prefix> [<environment>]) makes
# the build list the suites after each link (into <target>_suites.cmake in the
# build folder) and has CTest read that list; the tests run with the given
# variable set (NAME=value). Before the first build CTest sees one test that
# says the program is not built.
#
# After the link this file runs as a script:
#   cmake -D PROGRAM=<program> -D PREFIX=<prefix> -D OUTPUT=<file>
#         [-D ENVIRONMENT=<NAME=value>] -P gtest_suites.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                  TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(tests "")
  foreach(line IN LISTS lines)
    # A suite's line is its name and a dot; its tests follow, indented.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND tests
             "add_test([=[${PREFIX}${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n")
      if(ENVIRONMENT)
        string(APPEND tests "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES "
                            "ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
      endif()
    endif()
  endforeach()
  if(tests STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
  endif()
  file(WRITE "${OUTPUT}" "${tests}")
  return()
endif()

function(qv_gtest_suites target prefix)
  set(environment "${ARGN}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}>
                             -D PREFIX=${prefix} -D OUTPUT=${list_file}
                             -D ENVIRONMENT=${environment}
                             -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS [=[${list_file}]=])\n"
       "  include([=[${list_file}]=])\n"
       "else()\n"
       "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

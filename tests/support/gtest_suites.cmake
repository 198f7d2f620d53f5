# Run by ctest before the tests (the sanitizer tree's TEST_INCLUDE_FILES): one test per suite
# of the test program, each suite in one process.
#   expects TF_TESTS_EXE (the test program), TF_TESTS_ENV (its environment) and TF_CMAKE
execute_process(COMMAND "${TF_TESTS_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  # A program that cannot list its tests is a failing test, not a silently empty run.
  add_test(tilefall_tests_list "${TF_TESTS_EXE}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # A suite line: "Name." or "Prefix/Name/0.  # TypeParam = ..."; test lines are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  add_test(tilefall_tests_list_names_no_suite "${TF_CMAKE}" -E false)
  return()
endif()
foreach(suite IN LISTS suites)
  add_test("${suite}" "${TF_TESTS_EXE}" "--gtest_filter=${suite}.*")
  set_tests_properties("${suite}" PROPERTIES ENVIRONMENT "${TF_TESTS_ENV}")
endforeach()

# Read by ctest whenever it lists or runs the tests: one cut test for each step that the
# program lists, so that a step added to the program is cut without a change here.
#   STEPS_LIST_COMMAND  update_steps_list (with its emulator, in a cross build)
#   CUT_TEST_SCRIPT     cut_test.py with its interpreter; the case follows it
#   CUT_TEST_PROGRAMS   what cut_test.py runs, after the case
#   CUT_TEST_TIMEOUT    seconds for each test
#   CUT_TEST_ENVIRONMENT  the environment each test runs in (the tests' time scale)
include("${CMAKE_CURRENT_LIST_DIR}/CutSteps.cmake")

cut_step_cases("${STEPS_LIST_COMMAND}" names cases problem)
if(problem)
  # A test that fails in place of the steps' tests (ctest finds no such program), so that the
  # cuts are never left out quietly.
  message(WARNING "The cut tests in each step are missing: ${problem}")
  add_test(cuts.killed_in_each_step cut_steps_not_listed)
  set_tests_properties(cuts.killed_in_each_step PROPERTIES LABELS cuts)
  return()
endif()
foreach(name case IN ZIP_LISTS names cases)
  add_test(cuts.${name} ${CUT_TEST_SCRIPT} "${case}" ${CUT_TEST_PROGRAMS})
  set_tests_properties(cuts.${name} PROPERTIES TIMEOUT ${CUT_TEST_TIMEOUT} LABELS cuts
                                               SKIP_RETURN_CODE 77
                                               ENVIRONMENT "${CUT_TEST_ENVIRONMENT}")
  # Cut twice: at the start of the step, then inside the finishing that follows.
  string(REPLACE "killed_in_step_" "twice_in_step_" twice_name "${name}")
  string(REPLACE "killed:" "twice:" twice_case "${case}")
  add_test(cuts.${twice_name} ${CUT_TEST_SCRIPT} "${twice_case}" ${CUT_TEST_PROGRAMS})
  set_tests_properties(cuts.${twice_name} PROPERTIES TIMEOUT ${CUT_TEST_TIMEOUT} LABELS cuts
                                                     SKIP_RETURN_CODE 77
                                                     ENVIRONMENT "${CUT_TEST_ENVIRONMENT}")
endforeach()

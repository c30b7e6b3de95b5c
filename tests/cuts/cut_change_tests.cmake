# Read by ctest whenever it lists or runs the tests: one cut test for each change that a whole
# update makes on the unit, once with the program killed and once with the unit's link taken
# down right after it. The unit itself counts the changes (unit6210-sim --count-changes), in a
# whole update run when the programs are newer than the count kept in CUT_CHANGES_COUNT_FILE,
# so that a change added to the update is cut without a change here.
#   CUT_TEST_SCRIPT, CUT_TEST_PROGRAMS, CUT_TEST_TIMEOUT, CUT_TEST_ENVIRONMENT: as for the steps
#   CUT_CMAKE_COMMAND       cmake, whose "-E env" sets the environment of the count
#   CUT_CHANGES_COUNT_FILE  where the count is kept
#   CUT_CHANGES_DEPENDS     the files whose change makes the count stale
set(count "")
set(stale TRUE)
if(EXISTS "${CUT_CHANGES_COUNT_FILE}")
  set(stale FALSE)
  foreach(file IN LISTS CUT_CHANGES_DEPENDS)
    if("${file}" IS_NEWER_THAN "${CUT_CHANGES_COUNT_FILE}")
      set(stale TRUE)
    endif()
  endforeach()
endif()
if(stale)
  file(REMOVE "${CUT_CHANGES_COUNT_FILE}")
  execute_process(COMMAND "${CUT_CMAKE_COMMAND}" -E env ${CUT_TEST_ENVIRONMENT} ${CUT_TEST_SCRIPT}
                          count ${CUT_TEST_PROGRAMS}
                  RESULT_VARIABLE result OUTPUT_VARIABLE count ERROR_QUIET TIMEOUT 120)
  string(STRIP "${count}" count)
  if(result EQUAL 0 AND count MATCHES "^[1-9][0-9]*$")
    file(WRITE "${CUT_CHANGES_COUNT_FILE}" "${count}")
  else()
    set(count "")
  endif()
else()
  file(READ "${CUT_CHANGES_COUNT_FILE}" count)
  string(STRIP "${count}" count)
endif()

if(NOT count MATCHES "^[1-9][0-9]*$")
  # In place of the rows: skipped where no network namespace can be made, failed otherwise, so
  # that the cuts are never left out quietly.
  add_test(cuts.cut_after_each_change ${CUT_TEST_SCRIPT} uncounted ${CUT_TEST_PROGRAMS})
  set_tests_properties(cuts.cut_after_each_change PROPERTIES LABELS "cuts;cut_changes"
                                                  SKIP_RETURN_CODE 77
                                                  ENVIRONMENT "${CUT_TEST_ENVIRONMENT}")
  return()
endif()
# Rows known to fail for a cause being fixed, shown by ctest as disabled until it is (none now).
set(known_failing "")
foreach(number RANGE 1 ${count})
  foreach(how kill link-down)
    set(name change_${number}_${how})
    add_test(cuts.${name} ${CUT_TEST_SCRIPT} "change:${number}:${how}" ${CUT_TEST_PROGRAMS})
    set_tests_properties(cuts.${name}
                         PROPERTIES TIMEOUT ${CUT_TEST_TIMEOUT} LABELS "cuts;cut_changes"
                                    SKIP_RETURN_CODE 77 ENVIRONMENT "${CUT_TEST_ENVIRONMENT}")
    list(FIND known_failing ${name} known)
    if(known GREATER -1)
      set_tests_properties(cuts.${name} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endforeach()

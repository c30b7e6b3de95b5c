# The cut tests take their steps from the program: with the test step in the table, the cut
# tests' script (the one tests/cuts hands to ctest) makes a cut test in it under its number,
# and those of the steps after it move on by one.
#   cmake -DSTEPS_LIST_EMULATOR=... -DSTEPS_LIST_PROGRAM=... -DCUT_STEP_TESTS=... -DCTEST=...
#         -DWORK_DIR=... -P cut_tests_follow_table.cmake
# STEPS_LIST_PROGRAM is update_steps_list built with the test step; its emulator, if any, in a
# cross build.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/CTestTestfile.cmake" "\
set(STEPS_LIST_COMMAND ${STEPS_LIST_EMULATOR} \"${STEPS_LIST_PROGRAM}\")
set(CUT_TEST_SCRIPT \"${CTEST}\" --version)
set(CUT_TEST_PROGRAMS program)
set(CUT_TEST_TIMEOUT 240)
include(\"${CUT_STEP_TESTS}\")
")
execute_process(COMMAND "${CTEST}" --show-only=json-v1 WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0 OR errors)
  message(FATAL_ERROR "ctest could not list the cut tests (${result}): ${errors}")
endif()

# The listed tests' cases (the argument after the script) and labels, by name.
string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  string(JSON case_of_${name} GET "${listing}" tests ${i} command 2)
  string(JSON properties LENGTH "${listing}" tests ${i} properties)
  math(EXPR last_property "${properties} - 1")
  foreach(j RANGE ${last_property})
    string(JSON property GET "${listing}" tests ${i} properties ${j} name)
    if(property STREQUAL "LABELS")
      string(JSON labels_of_${name} GET "${listing}" tests ${i} properties ${j} value)
    endif()
  endforeach()
endforeach()

foreach(expected "1 identification" "3 factory code" "4 test step" "5 user program sector"
                 "12 verification")
  string(REGEX MATCH "^([0-9]+) (.+)$" _ "${expected}")
  string(REPLACE " " "_" name "cuts.killed_in_step_${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
  if(NOT DEFINED case_of_${name})
    message(SEND_ERROR "${name} is not among the cut tests")
  elseif(NOT "${case_of_${name}}" STREQUAL "killed:${CMAKE_MATCH_2}")
    message(SEND_ERROR "${name}: case \"${case_of_${name}}\", not \"killed:${CMAKE_MATCH_2}\"")
  elseif(NOT "${labels_of_${name}}" STREQUAL "[ \"cuts\" ]")
    message(SEND_ERROR "${name}: label \"${labels_of_${name}}\", not \"cuts\"")
  endif()
endforeach()

# Runs the CHM compiler on one project file in WORK and moves its output to OUTPUT. Any
# complaint of the compiler (a missing page, an undefined link) fails the build. The pages show
# the program's VERSION where they hold @UPDATER_VERSION@.
file(GLOB pages ${WORK}/pages/*.html)
foreach(page IN LISTS pages)
  file(READ ${page} text)
  string(REPLACE "@UPDATER_VERSION@" "${VERSION}" versioned "${text}")
  if(NOT versioned STREQUAL text)
    file(WRITE ${page} "${versioned}")
  endif()
endforeach()
execute_process(COMMAND ${CHMCMD} ${PROJECT_FILE} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
get_filename_component(name ${OUTPUT} NAME)
if(NOT result EQUAL 0 OR output MATCHES "Error" OR NOT EXISTS ${WORK}/${name})
  message(FATAL_ERROR "chmcmd ${PROJECT_FILE} failed (${result}):\n${output}")
endif()
file(RENAME ${WORK}/${name} ${OUTPUT})

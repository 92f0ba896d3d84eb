# lumo_run_test_through_tap(TRANSCRIPT_VARIABLE COUNT): runs the test executable
# TEST under EMULATOR from a scratch folder (SCRATCH) with the tap from TAP_DIR
# as its OrvoRTCSdk.dll, the stand-in beside it as OrvoRTCSdk.vendor.dll, and
# RUNTIME's DLLs; fails unless COUNT tests passed. Prints the output and the
# transcript, which it sets in TRANSCRIPT_VARIABLE.
function(lumo_run_test_through_tap transcript_variable count)
  file(REMOVE_RECURSE ${SCRATCH})
  file(MAKE_DIRECTORY ${SCRATCH})
  foreach(file ${TEST} ${TAP_DIR}/OrvoRTCSdk.dll ${TAP_DIR}/OrvoRTCSdk.vendor.dll ${RUNTIME})
    file(COPY ${file} DESTINATION ${SCRATCH})
  endforeach()
  get_filename_component(test ${TEST} NAME)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=tap.transcript ${EMULATOR} ${test}
    WORKING_DIRECTORY ${SCRATCH}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
  message("${output}${errors}")
  if(NOT status EQUAL 0 OR NOT output MATCHES "PASSED  \\] ${count} tests")
    message(FATAL_ERROR "${test} failed through the tap (${status})")
  endif()
  file(READ ${SCRATCH}/tap.transcript recorded)
  message("${recorded}")
  set(${transcript_variable} "${recorded}" PARENT_SCOPE)
endfunction()

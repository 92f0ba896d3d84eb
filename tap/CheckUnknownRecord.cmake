# A record of an unknown size through a tap on 32-bit Windows, under wine: the
# test tests/tap/abi/UnknownRecordTest.cpp (TEST) runs from a scratch folder
# (SCRATCH) with the tap from TAP_DIR as its OrvoRTCSdk.dll and the stand-in
# beside it as OrvoRTCSdk.vendor.dll. Its checks hold as without the tap, and the transcript
# records the leave with its result only.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
foreach(file ${TEST} ${TAP_DIR}/OrvoRTCSdk.dll ${TAP_DIR}/OrvoRTCSdk.vendor.dll ${RUNTIME})
  file(COPY ${file} DESTINATION ${SCRATCH})
endforeach()
get_filename_component(test ${TEST} NAME)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=record.transcript ${EMULATOR} ${test}
  WORKING_DIRECTORY ${SCRATCH}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
message("${output}${errors}")
if(NOT status EQUAL 0 OR NOT output MATCHES "PASSED  \\] 4 tests")
  message(FATAL_ERROR "the unknown-record test failed through the tap (${status})")
endif()
file(READ ${SCRATCH}/record.transcript recorded)
message("${recorded}")
if(NOT recorded MATCHES "\n[0-9]+ t[0-9]+ listener[0-9]+\\.OnLeaveChannelResult\\(42\\)\n")
  message(FATAL_ERROR "the transcript does not record the leave with its result only")
endif()

# The engine deleting its listener through the Microsoft-ABI tap, under wine: the
# Microsoft-ABI destructor-slot test (tests/msabi/DestructorSlotTest.cpp), whose
# manager the stand-in destroys with `delete` (flags 1) and in place (flags 0),
# runs from a scratch folder (SCRATCH) with the tap from TAP_DIR as its
# OrvoRTCSdk.dll and the stand-in beside it as OrvoRTCSdk.vendor.dll. The tap's
# relay passes each deletion, flags and all, to the manager: the test's checks of
# the stand-in's trace hold as without the tap, and the transcript records both.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
foreach(file ${TEST} ${TAP_DIR}/OrvoRTCSdk.dll ${TAP_DIR}/OrvoRTCSdk.vendor.dll ${RUNTIME})
  file(COPY ${file} DESTINATION ${SCRATCH})
endforeach()
get_filename_component(test ${TEST} NAME)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=deletion.transcript ${EMULATOR} ${test}
  WORKING_DIRECTORY ${SCRATCH}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
message("${output}${errors}")
if(NOT status EQUAL 0 OR NOT output MATCHES "PASSED  \\] 2 tests")
  message(FATAL_ERROR "the destructor-slot test failed through the tap (${status})")
endif()
file(READ ${SCRATCH}/deletion.transcript recorded)
message("${recorded}")
foreach(flags 1 0)
  if(NOT recorded MATCHES "\n[0-9]+ t[0-9]+ listener[0-9]+\\.DeletingDestructorSlot\\(${flags}\\)\n")
    message(FATAL_ERROR "the transcript does not record the deletion with flags ${flags}")
  endif()
endforeach()

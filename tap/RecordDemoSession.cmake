# Records the demo's session through the g++ tap built as a win32 DLL, under wine:
# in the tap's folder (FOLDER: the tap as OrvoRTCSdk.dll, the g++ stand-in as
# OrvoRTCSdk.vendor.dll, lumo_media.dll and lumo-demo.exe) the demo runs with
# EMULATOR. Fails unless the session went as expected and the transcript shows the
# engine, a device list with its items, an active device's text (through the
# vendor's String, called thiscall) and the join result from an engine thread;
# copies the transcript to TRANSCRIPT.
set(recorded ${FOLDER}/demo-win32.transcript)
file(REMOVE ${recorded})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=demo-win32.transcript ${EMULATOR} lumo-demo.exe
  WORKING_DIRECTORY ${FOLDER}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT output MATCHES "the session went as expected")
  message(FATAL_ERROR "the demo's session through the tap failed (${status}):\n${output}${errors}")
endif()
file(READ ${recorded} transcript)
message("${transcript}")
set(expected
    "^# lumo-tap transcript 1 texts=hashed\n"
    "\n[0-9]+ t1 OrvoEngine::Create\\([^\n]*\\) -> engine1\n"
    "\n[0-9]+ t1 engine1.QueryDeviceManager\\(0\\) -> audio1 = 0\n"
    "\n[0-9]+ t1 devices1.GetItem\\(0\\) = {\"audio-in-1\", \"Built-in Microphone\"}\n"
    "\n[0-9]+ t1 audio1.GetActiveRecordingDevice\\(\\) = \"audio-in-2\"\n"
    "\n[0-9]+ t[2-9] listener1.OnJoinChannelResult\\(0, \"channel-1\", 0\\)\n")
foreach(line IN LISTS expected)
  if(NOT transcript MATCHES "${line}")
    message(FATAL_ERROR "the transcript lacks a line matching: ${line}")
  endif()
endforeach()
file(COPY_FILE ${recorded} ${TRANSCRIPT})

# Records the C host's session through the Microsoft-ABI tap under wine: the tap's
# folder (FOLDER) gets the shipped lumo_media.dll, lumo_media_c.dll, the host and
# the mingw runtime DLLs (RUNTIME) from BIN; the host runs there on the
# Microsoft-ABI stand-in behind the tap. Fails unless the session passed and the
# transcript shows the engine, its calls' answers and the join result from an
# engine thread; copies the transcript to TRANSCRIPT.
foreach(file lumo_media.dll lumo_media_c.dll lumo-c-host-msvc.exe)
  file(COPY ${BIN}/${file} DESTINATION ${FOLDER})
endforeach()
file(COPY ${RUNTIME} DESTINATION ${FOLDER})
set(recorded ${FOLDER}/c-host.transcript)
file(REMOVE ${recorded})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=c-host.transcript ${EMULATOR} lumo-c-host-msvc.exe
          lumo_media_c.dll OrvoRTCSdk.dll OrvoSimSetBehaviour OrvoSimStopEngineThreads OrvoSimTakeTrace
  WORKING_DIRECTORY ${FOLDER}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "session passed")
  message(FATAL_ERROR "the C host's session through the tap failed (${status}):\n${output}${errors}")
endif()
file(READ ${recorded} transcript)
message("${transcript}")
set(expected
    "^# lumo-tap transcript 1 texts=hashed\n"
    "\n[0-9]+ t1 OrvoEngine::Create\\([^\n]*\\) -> engine1\n"
    "\n[0-9]+ t1 engine1.QueryDeviceManager\\(0\\) -> audio1 = 0\n"
    "\n[0-9]+ t1 devices1.GetItem\\(0\\) = {\"mic-1\", \"Microphone\"}\n"
    "\n[0-9]+ t1 engine1.EnterChannel\\({textB=#[0-9]+:[0-9a-f]+ [^\n]*}, \"channel-1\"\\) = 0\n"
    "\n[0-9]+ t[2-9] listener1.OnJoinChannelResult\\(0, \"channel-1\", 0\\)\n")
foreach(line IN LISTS expected)
  if(NOT transcript MATCHES "${line}")
    message(FATAL_ERROR "the transcript lacks a line matching: ${line}")
  endif()
endforeach()
file(COPY_FILE ${recorded} ${TRANSCRIPT})

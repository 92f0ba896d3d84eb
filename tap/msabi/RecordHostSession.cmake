# Records the C host's session through the Microsoft-ABI tap under wine: the tap's
# folder (FOLDER) gets the shipped lumo_media.dll, lumo_media_c.dll, the host and
# the mingw runtime DLLs (RUNTIME) from BIN; the host runs there on the
# Microsoft-ABI stand-in behind the tap. Fails unless the session passed and the
# transcript shows the engine, its calls' answers and the join result from an
# engine thread; copies the transcript to TRANSCRIPT.
include(${CMAKE_CURRENT_LIST_DIR}/../RecordSession.cmake)
foreach(file lumo_media.dll lumo_media_c.dll lumo-c-host-msabi.exe)
  file(COPY ${BIN}/${file} DESTINATION ${FOLDER})
endforeach()
file(COPY ${RUNTIME} DESTINATION ${FOLDER})
set(expected
    "^# lumo-tap transcript 1 texts=hashed\n"
    "\n[0-9]+ t1 OrvoEngine::Create\\([^\n]*\\) -> engine1\n"
    "\n[0-9]+ t1 engine1.QueryDeviceManager\\(0\\) -> audio1 = 0\n"
    "\n[0-9]+ t1 devices1.GetItem\\(0\\) = {\"mic-1\", \"Microphone\"}\n"
    "\n[0-9]+ t1 engine1.EnterChannel\\({textB=#[0-9]+:[0-9a-f]+ [^\n]*}, \"channel-1\"\\) = 0\n"
    "\n[0-9]+ t[2-9] listener1.OnJoinChannelResult\\(0, \"channel-1\", 0\\)\n")
lumo_record_session(${FOLDER} c-host.transcript "session passed" expected ${EMULATOR} lumo-c-host-msabi.exe
                    lumo_media_c.dll OrvoRTCSdk.dll OrvoSimSetBehaviour OrvoSimStopEngineThreads OrvoSimTakeTrace)
file(COPY_FILE ${FOLDER}/c-host.transcript ${TRANSCRIPT})

# Runs lumo-c-host (HOST, under EMULATOR) on the Microsoft-ABI stand-in engine in the
# current folder, prints its transcript and fails unless it exited with 0 and the
# transcript shows what the session must have caused.
execute_process(
  COMMAND ${EMULATOR} ${HOST} lumo_media_c.dll OrvoRTCSdk.dll OrvoSimSetBehaviour OrvoSimStopEngineThreads
          OrvoSimTakeTrace
  OUTPUT_VARIABLE transcript
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
message("${transcript}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lumo-c-host exited with ${status}")
endif()
set(expected
    "engine<- OrvoEngine::Create\\("
    "engine<- engine[^\n]*\\.SetEngineEventListener\\(0x"
    "engine<- audio[^\n]*\\.GetRecordingDeviceList\\(\\)"
    "engine<- video[^\n]*\\.SetActiveCamera\\(\"cam-1\"\\)"
    "engine<- engine[^\n]*\\.BeginPreview\\(\\)"
    "engine<- engine[^\n]*\\.EnterChannel\\([^\n]*\"channel-1\"\\)"
    "event -> on_join_channel_result\\(0, \"channel-1\", 0\\) on an engine thread"
    "event -> on_user_value_event_a\\(\"remote-user-1\", 0\\) on an engine thread"
    "engine<- engine[^\n]*\\.ExitChannel\\(\\)"
    "session passed")
foreach(line IN LISTS expected)
  if(NOT transcript MATCHES "${line}")
    message(FATAL_ERROR "the transcript lacks a line matching: ${line}")
  endif()
endforeach()

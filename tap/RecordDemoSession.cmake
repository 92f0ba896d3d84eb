# Records the demo's session through the g++ tap built as a win32 DLL, under wine:
# in the tap's folder (FOLDER: the tap as OrvoRTCSdk.dll, the g++ stand-in as
# OrvoRTCSdk.vendor.dll, lumo_media.dll and lumo-demo.exe) the demo runs with
# EMULATOR. Fails unless the session went as expected and the transcript shows the
# engine, a device list with its items, an active device's text (through the
# vendor's String, called thiscall) and the join result from an engine thread;
# copies the transcript to TRANSCRIPT.
include(${CMAKE_CURRENT_LIST_DIR}/RecordSession.cmake)
set(expected
    "^# lumo-tap transcript 1 texts=hashed\n"
    "\n[0-9]+ t1 OrvoEngine::Create\\([^\n]*\\) -> engine1\n"
    "\n[0-9]+ t1 engine1.QueryDeviceManager\\(0\\) -> audio1 = 0\n"
    "\n[0-9]+ t1 devices1.GetItem\\(0\\) = {\"audio-in-1\", \"Built-in Microphone\"}\n"
    "\n[0-9]+ t1 audio1.GetActiveRecordingDevice\\(\\) = \"audio-in-2\"\n"
    "\n[0-9]+ t[2-9] listener1.OnJoinChannelResult\\(0, \"channel-1\", 0\\)\n")
lumo_record_session(${FOLDER} demo-win32.transcript "the session went as expected" expected ${EMULATOR} lumo-demo.exe)
file(COPY_FILE ${FOLDER}/demo-win32.transcript ${TRANSCRIPT})

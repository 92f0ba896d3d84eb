# The Microsoft-ABI tap's bad inputs under wine, one CASE a run:
#   vendor-missing     no OrvoRTCSdk.vendor.dll beside the tap
#   vendor-incomplete  a vendor DLL that exports Create only (INCOMPLETE)
#   folder-unwritable  a transcript in a folder that does not exist
#   rotation-unrenamable  a transcript over its size cap whose older name is a
#                      folder, so that the rotation cannot rename it
# A scratch folder (SCRATCH/CASE) gets the tap from TAP_DIR, the shipped
# lumo_media.dll, lumo_media_c.dll, the C host and the mingw runtime DLLs
# (RUNTIME) from BIN. The host runs its session there through the tap.
# For the vendor cases the session goes on without an engine and runs to its
# end: the tap's Create gave null, and both the transcript and the error stream
# name what is missing. For the folder the session passes unrecorded, said once
# on the error stream, and no folder is made. For the rotation the session
# passes too, said once on the error stream, and the transcript is kept: its
# header, whole lines, and last a note counting the lines lost.
set(folder ${SCRATCH}/${CASE})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
foreach(file ${BIN}/lumo_media.dll ${BIN}/lumo_media_c.dll ${BIN}/lumo-c-host-msabi.exe ${TAP_DIR}/OrvoRTCSdk.dll
             ${RUNTIME})
  file(COPY ${file} DESTINATION ${folder})
endforeach()

set(transcript c-host.transcript)
if(CASE STREQUAL "vendor-missing")
  set(missing "the vendor library [^\n]*OrvoRTCSdk\\.vendor\\.dll is missing")
elseif(CASE STREQUAL "vendor-incomplete")
  file(COPY_FILE ${INCOMPLETE} ${folder}/OrvoRTCSdk.vendor.dll)
  set(missing "the vendor library OrvoRTCSdk\\.vendor\\.dll lacks \\?SetLogLevel@OrvoEngine@OrvoRTCSdk@@SAXW4OrvoEngineLogLevel@2@@Z")
elseif(CASE STREQUAL "folder-unwritable")
  file(COPY_FILE ${TAP_DIR}/OrvoRTCSdk.vendor.dll ${folder}/OrvoRTCSdk.vendor.dll)
  set(transcript no-such-folder/c-host.transcript)
  set(failure "cannot write the transcript ")
elseif(CASE STREQUAL "rotation-unrenamable")
  file(COPY_FILE ${TAP_DIR}/OrvoRTCSdk.vendor.dll ${folder}/OrvoRTCSdk.vendor.dll)
  file(MAKE_DIRECTORY ${folder}/c-host.transcript.1)
  file(TOUCH ${folder}/c-host.transcript.1/kept)
  # The smallest cap: the C host's session (about 2 KiB) goes past it.
  set(cap ORVO_TAP_MAX_BYTES=1024)
  set(failure "cannot rename the transcript ")
else()
  message(FATAL_ERROR "unknown case '${CASE}'")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=${transcript} ${cap} ${EMULATOR} lumo-c-host-msabi.exe
          lumo_media_c.dll OrvoRTCSdk.dll OrvoSimSetBehaviour OrvoSimStopEngineThreads OrvoSimTakeTrace
  WORKING_DIRECTORY ${folder}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
message("${output}${errors}")

# The cases the session passes: the failure said once on the error stream.
if(DEFINED failure)
  if(NOT status EQUAL 0 OR NOT output MATCHES "session passed")
    message(FATAL_ERROR "the session failed as the transcript failed (${status})")
  endif()
  # (The text has a semicolon, which would split a CMake list: match its start.)
  string(REGEX MATCHALL "lumo tap: ${failure}" said "${errors}")
  list(LENGTH said times)
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "'${failure}' was said ${times} times, not once")
  endif()
endif()

if(CASE STREQUAL "folder-unwritable")
  if(EXISTS ${folder}/no-such-folder)
    message(FATAL_ERROR "the tap made the transcript's folder")
  endif()
  return()
endif()

if(CASE STREQUAL "rotation-unrenamable")
  file(READ ${folder}/c-host.transcript recorded)
  message("${recorded}")
  set(note "[0-9]+ t[0-9]+ !! tap dropped [1-9][0-9]* lines here: cannot rename the transcript c-host\\.transcript")
  string(APPEND note " to c-host\\.transcript\\.1 \\([^\n]*\\); the transcript ends here\n")
  if(NOT recorded MATCHES "^# lumo-tap transcript 1 texts=hashed\n([^\n]*\n)*${note}$")
    message(FATAL_ERROR "the transcript is not its header, whole lines and last the failed rotation's note")
  endif()
  if(NOT EXISTS ${folder}/c-host.transcript.1/kept)
    message(FATAL_ERROR "the rotation removed what was under the older name")
  endif()
  return()
endif()

# Without an engine the host's session fails, but the host runs to its end.
if(NOT status EQUAL 1 OR NOT output MATCHES "lumo_create_instance: a handle" OR NOT output MATCHES "session failed\n$")
  message(FATAL_ERROR "the host did not run to its end without an engine (${status})")
endif()
if(NOT errors MATCHES "lumo tap: ${missing}")
  message(FATAL_ERROR "the error stream does not say: ${missing}")
endif()
file(READ ${folder}/c-host.transcript recorded)
message("${recorded}")
if(NOT recorded MATCHES "\n[0-9]+ t[0-9]+ !! ${missing}")
  message(FATAL_ERROR "the transcript does not say: ${missing}")
endif()
# Each missing name is noted once, however often the tap looks it up.
string(REGEX MATCHALL "lacks [^\n]*" lacking "${recorded}")
set(distinct ${lacking})
list(REMOVE_DUPLICATES distinct)
list(LENGTH lacking noted)
list(LENGTH distinct names)
if(NOT noted EQUAL names)
  message(FATAL_ERROR "a missing name was noted more than once (${noted} notes of ${names} names)")
endif()
if(NOT recorded MATCHES "\n[0-9]+ t1 OrvoEngine::Create\\([^\n]*\\) -> null\n")
  message(FATAL_ERROR "the tap's Create gave an engine")
endif()

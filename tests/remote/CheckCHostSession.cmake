# Runs the C host HOST (under EMULATOR, in FOLDER) on the client LIBRARY and its
# test kit CONTROL, prints what it wrote and fails unless that matches every
# regular expression of EXPECT (a leading ^ anchors at a line's start). With
# WITHOUT, that file is then moved aside for a second run, which must fail, and
# put back.
function(run_session result)
  execute_process(
    COMMAND ${EMULATOR} ${HOST} ${LIBRARY} ${CONTROL} simc_set_behaviour simc_stop_engine_threads simc_take_trace
    WORKING_DIRECTORY ${FOLDER}
    TIMEOUT 300
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status)
  message("${output}")
  set(${result} "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

run_session(status)
foreach(pattern IN LISTS EXPECT)
  string(REGEX REPLACE "^\\^" "\n" at_line "${pattern}")
  if(NOT "\n${output}" MATCHES "${at_line}")
    message(FATAL_ERROR "the session's output lacks a match for: ${pattern}")
  endif()
endforeach()
if(DEFINED WITHOUT)
  file(RENAME ${WITHOUT} ${WITHOUT}.aside)
  run_session(status)
  file(RENAME ${WITHOUT}.aside ${WITHOUT})
  if(status STREQUAL "0")
    message(FATAL_ERROR "the session passed without ${WITHOUT}")
  endif()
  string(REGEX MATCH "[^\n]*\n*$" last "${output}")
  message("without ${WITHOUT} it fails: ${last}")
endif()

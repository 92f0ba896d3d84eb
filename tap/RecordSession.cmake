# lumo_record_session(FOLDER NAME PASSED EXPECTED COMMAND...): runs COMMAND in
# FOLDER with the tap recording into NAME there, and prints the transcript. Fails
# unless COMMAND exits 0 with output matching PASSED and the transcript matches
# every regular expression of the list named EXPECTED.
function(lumo_record_session folder name passed expected_list)
  if("${${expected_list}}" STREQUAL "")
    message(FATAL_ERROR "no expected lines in '${expected_list}'")
  endif()
  file(REMOVE ${folder}/${name})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ORVO_TAP_TRANSCRIPT=${name} ${ARGN}
    WORKING_DIRECTORY ${folder}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT output MATCHES "${passed}")
    message(FATAL_ERROR "the session through the tap failed (${status}):\n${output}${errors}")
  endif()
  file(READ ${folder}/${name} transcript)
  message("${transcript}")
  foreach(line IN LISTS ${expected_list})
    if(NOT transcript MATCHES "${line}")
      message(FATAL_ERROR "the transcript lacks a line matching: ${line}")
    endif()
  endforeach()
endfunction()

# Fails unless `file -bL` describes each file as expected. CHECKS is a list of
# <path>=<regular expression> pairs; each description is printed. With
# UNLESS_ENV set, prints "skipped:" and passes where that environment variable is
# unset (the test's SKIP_REGULAR_EXPRESSION), since only that run assembles the files.
if(DEFINED UNLESS_ENV AND NOT DEFINED ENV{${UNLESS_ENV}})
  message("skipped: ${UNLESS_ENV} is not set")
  return()
endif()
foreach(check IN LISTS CHECKS)
  string(FIND "${check}" "=" at)
  string(SUBSTRING "${check}" 0 ${at} path)
  math(EXPR after "${at} + 1")
  string(SUBSTRING "${check}" ${after} -1 expected)
  execute_process(COMMAND file -bL ${path} OUTPUT_VARIABLE kind OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  message("${path}: ${kind}")
  if(NOT status EQUAL 0 OR NOT kind MATCHES "${expected}")
    message(FATAL_ERROR "${path} is not a file of the kind '${expected}'")
  endif()
endforeach()

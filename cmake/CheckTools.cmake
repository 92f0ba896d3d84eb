# What the check scripts run with `cmake -P` share: running a tool and finding one.
# CHECK_NAME (set by the including script) starts every message.

# Runs a tool and stores its standard output in `out`; a failing tool ends the check.
function(run_tool out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${CHECK_NAME}: `${command}` failed (${result}):\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

# Finds a tool: the one named on the command line, else the first of `names` found.
function(find_tool out given)
  if(given)
    set(names ${given})
  else()
    set(names ${ARGN})
  endif()
  find_program(tool NAMES ${names} NO_CACHE)
  if(NOT tool)
    message(FATAL_ERROR "${CHECK_NAME}: none of ${names} found")
  endif()
  set(${out} "${tool}" PARENT_SCOPE)
endfunction()

# The names of a PE DLL's export table in `headers` (objdump -p output), listed as
#   [Ordinal/Name Pointer] Table
#   	[   0] CreateInstance
function(pe_export_names out headers)
  string(REPLACE "\n" ";" lines "${headers}")
  set(exports "")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(in_table)
      set(in_table FALSE)
    endif()
  endforeach()
  set(${out} "${exports}" PARENT_SCOPE)
endfunction()

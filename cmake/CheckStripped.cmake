# Checks the DLLs that ship from a build with LUMO_STRIP_SHIPPED: none of them
# carries a debug section, and each of lumo's own names its separate debug file in
# .gnu_debuglink, which lies beside it, matches it (objdump checks the CRC) and
# holds its debug information.
#
#   cmake -DSHIPPED=<dll;...> -DSPLIT=<dll;...> [-DOBJDUMP=<objdump>] -P cmake/CheckStripped.cmake
#
# SHIPPED: every DLL that ships; SPLIT: those of them whose debug information was
# kept. Every problem found is listed; the script fails when there is any.
cmake_minimum_required(VERSION 3.25)

set(CHECK_NAME CheckStripped)
include(${CMAKE_CURRENT_LIST_DIR}/CheckTools.cmake)
find_tool(objdump "${OBJDUMP}" i686-w64-mingw32-objdump objdump)

# The section names of a file, from objdump -h: "  0 .text  000087b0 ...".
function(section_names out file)
  run_tool(headers ${objdump} -h "${file}")
  string(REGEX MATCHALL "\n +[0-9]+ [^ ]+" rows "${headers}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n +[0-9]+ " "" name "${row}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(problems "")
foreach(dll IN LISTS SHIPPED)
  get_filename_component(name "${dll}" NAME)
  section_names(sections "${dll}")
  list(FILTER sections INCLUDE REGEX "^\\.(debug|zdebug|stab)")
  if(sections)
    list(JOIN sections " " listed)
    list(APPEND problems "${name} carries debug sections: ${listed}")
  endif()
endforeach()
foreach(dll IN LISTS SPLIT)
  get_filename_component(name "${dll}" NAME)
  execute_process(COMMAND ${objdump} --dwarf=links "${dll}" OUTPUT_VARIABLE links ERROR_VARIABLE ignored)
  if(NOT links MATCHES "Found separate debug info file: ([^\n]*)\n")
    list(APPEND problems "${name} names no matching separate debug file (.gnu_debuglink)")
    continue()
  endif()
  set(found "${CMAKE_MATCH_1}")
  file(REAL_PATH "${found}" found_path)
  file(REAL_PATH "${dll}.debug" beside)
  if(NOT found_path STREQUAL beside)
    list(APPEND problems "${name} links to ${found}, not to ${name}.debug beside it")
    continue()
  endif()
  section_names(sections "${dll}.debug")
  if(NOT ".debug_info" IN_LIST sections)
    list(APPEND problems "${name}.debug holds no .debug_info")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "CheckStripped:\n  ${listed}")
endif()
set(names "")
foreach(dll IN LISTS SHIPPED)
  get_filename_component(name "${dll}" NAME)
  list(APPEND names "${name}")
endforeach()
list(JOIN names ", " names)
message(STATUS "CheckStripped: no debug section in ${names}; the debug information of lumo's DLLs is beside them")

# Checks the headers a default install gives hosts: installs component lumo_media
# of a build into a scratch prefix, fails if any installed header lies in an
# `internal` folder, and compiles every installed header alone, as the first
# include of a host's source file, with only the prefix's include folder.
#
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch folder> -DCXX=<compiler> [-DCXX_FLAGS=<flags>]
#         -P cmake/CheckInstalledHeaders.cmake
#
# Every problem found is listed; the script fails when there is any.
cmake_minimum_required(VERSION 3.25)

set(CHECK_NAME CheckInstalledHeaders)
include(${CMAKE_CURRENT_LIST_DIR}/CheckTools.cmake)

file(REMOVE_RECURSE "${PREFIX}")
run_tool(installed ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --component lumo_media)

set(include_dir "${PREFIX}/include/lumo_media")
file(GLOB_RECURSE headers RELATIVE "${include_dir}" "${include_dir}/*.h")
if(NOT headers)
  message(FATAL_ERROR "${CHECK_NAME}: the install put no header under ${include_dir}")
endif()

set(problems "")
foreach(header IN LISTS headers)
  if(header MATCHES "(^|/)internal/")
    string(APPEND problems "\n  ${header} is internal, yet installed")
  endif()
endforeach()

# Each header alone: a source file that includes it and nothing else.
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source "${PREFIX}/alone/${stem}.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} ${flags} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "${include_dir}" "${source}"
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND problems "\n  ${header} does not compile alone:\n${stdout}${stderr}")
  endif()
endforeach()

list(LENGTH headers count)
if(problems)
  message(FATAL_ERROR "${CHECK_NAME}: ${count} installed headers under ${include_dir}:${problems}")
endif()
message(STATUS "${CHECK_NAME}: ${count} installed headers, none internal, each compiles alone")

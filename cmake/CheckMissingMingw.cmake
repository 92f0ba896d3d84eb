# Configures the source tree with a preset on a machine as it would be without
# Debian's mingw-w64 packages, twice, and checks that each attempt fails with a
# message naming the package to install:
#   - the compiler is there but knows no runtime DLLs (a stand-in for the compiler,
#     first on PATH, answers -print-file-name=<dll> with the bare name, as gcc does
#     for a file it does not find);
#   - there is no mingw compiler on PATH at all.
#
#   cmake -DSOURCE=<tree> -DPRESET=<preset> -DCOMPILER=<i686-w64-mingw32-g++-posix>
#         -DMAKE_PROGRAM=<ninja> -DSCRATCH=<empty folder> -P cmake/CheckMissingMingw.cmake
cmake_minimum_required(VERSION 3.25)

set(PACKAGE g++-mingw-w64-i686-posix)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/no-runtime" "${SCRATCH}/no-compiler")
file(WRITE "${SCRATCH}/no-runtime/i686-w64-mingw32-g++-posix" "#!/bin/sh
case \"$1\" in -print-file-name=*.dll) echo \"\${1#-print-file-name=}\"; exit 0 ;; esac
exec '${COMPILER}' \"$@\"
")
file(CHMOD "${SCRATCH}/no-runtime/i686-w64-mingw32-g++-posix" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(problems "")
foreach(case IN ITEMS no-runtime no-compiler)
  if(case STREQUAL "no-runtime")
    set(path "${SCRATCH}/no-runtime:$ENV{PATH}")
  else()
    set(path "${SCRATCH}/no-compiler")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${path} ${CMAKE_COMMAND} --preset ${PRESET}
                          -B ${SCRATCH}/${case}-build -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
                  WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # The message as one line: "CMake Error at <file>:<line> (message): <text> Call Stack ...".
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(REGEX MATCH "\\(message\\): [^\n]* Call Stack" said "${output}")
  string(REGEX REPLACE "^\\(message\\): | Call Stack$" "" said "${said}")
  string(FIND "${said}" "install Debian's ${PACKAGE}" named)
  if(result EQUAL 0)
    list(APPEND problems "${case}: the configure step passed")
  elseif(named EQUAL -1)
    list(APPEND problems "${case}: the configure step failed without naming ${PACKAGE}:\n${output}")
  else()
    message(STATUS "CheckMissingMingw: ${case}: fails saying \"${said}\"")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "CheckMissingMingw:\n  ${listed}")
endif()

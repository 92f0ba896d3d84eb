# Checks that a built lumo_media.dll carries its version resource with the
# project's version, as Windows' file properties show it.
#
#   cmake -DLIBRARY=<path> -DVERSION=<x.y.z> -P cmake/CheckVersionResource.cmake
#
# The resource's texts are UTF-16LE, each key followed by its value.
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LIBRARY}" texts ENCODING UTF-16LE)
# Brackets in the binary's stray texts would join list items.
string(REGEX REPLACE "[][]" "" texts "${texts}")
if(NOT "VS_VERSION_INFO" IN_LIST texts)
  message(FATAL_ERROR "CheckVersionResource: ${LIBRARY} has no version resource")
endif()

set(problems "")
foreach(pair IN ITEMS "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "ProductName=lumo_media"
                      "OriginalFilename=lumo_media.dll")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 key)
  list(GET pair 1 expected)
  list(FIND texts "${key}" at)
  math(EXPR value_at "${at} + 1")
  if(at EQUAL -1)
    string(APPEND problems "\n  ${key} is missing")
  else()
    list(GET texts ${value_at} value)
    if(NOT value STREQUAL expected)
      string(APPEND problems "\n  ${key} is '${value}', expected '${expected}'")
    endif()
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "CheckVersionResource: ${LIBRARY}:${problems}")
endif()
message(STATUS "CheckVersionResource: ${LIBRARY} carries version ${VERSION}")

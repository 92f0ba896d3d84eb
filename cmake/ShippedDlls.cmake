# The DLLs to ship from a mingw build: lumo's own and the mingw runtime DLLs they
# import (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll), found through
# the compiler. With LUMO_STRIP_SHIPPED (preset win32-msabi-release) every one of
# them ships stripped:
#   - lumo_strip_shipped(<target>) moves a DLL's debug information into
#     <dll>.debug beside it in the build and leaves the DLL stripped, with a
#     .gnu_debuglink naming that file, so that gdb finds it;
#   - stripped copies of the runtime DLLs are made in bin/, beside the tests,
#     which then run on exactly the files that ship.
# Defines LUMO_MINGW_RUNTIME_FILES, the runtime DLLs that the install puts beside
# lumo_media.dll.
option(LUMO_STRIP_SHIPPED "Ship stripped DLLs, the debug information of lumo's kept in <dll>.debug (mingw builds)" OFF)
if(LUMO_STRIP_SHIPPED AND NOT MINGW)
  message(FATAL_ERROR "LUMO_STRIP_SHIPPED strips the DLLs of a mingw build; use preset win32-msabi-release")
endif()
if(LUMO_STRIP_SHIPPED AND NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "LUMO_STRIP_SHIPPED needs objcopy for the target (i686-w64-mingw32-objcopy): install Debian's binutils-mingw-w64-i686")
endif()

# Adds the split and the strip to the link of each target given; nothing without
# LUMO_STRIP_SHIPPED. Called in the folder that defines the target.
function(lumo_strip_shipped)
  if(NOT LUMO_STRIP_SHIPPED)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set(dll $<TARGET_FILE:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${dll} ${dll}.debug
                       COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${dll}.debug ${dll}
                       COMMENT "objcopy: $<TARGET_FILE_NAME:${target}> stripped, its debug information in $<TARGET_FILE_NAME:${target}>.debug"
                       VERBATIM)
  endforeach()
endfunction()

set(LUMO_MINGW_RUNTIME_FILES "")
# The 64-bit build links its runtime in (cmake/toolchains/mingw-x86_64.cmake).
if(NOT MINGW OR CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()
foreach(runtime IN ITEMS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # gcc answers a bare name for a file it does not find.
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where the mingw runtime DLL ${runtime} is: "
                        "install Debian's g++-mingw-w64-i686-posix, which brings the runtime DLLs")
  endif()
  if(LUMO_STRIP_SHIPPED)
    set(stripped ${PROJECT_BINARY_DIR}/bin/${runtime})
    add_custom_command(OUTPUT ${stripped} COMMAND ${CMAKE_OBJCOPY} --strip-all ${path} ${stripped} DEPENDS ${path}
                       COMMENT "objcopy: ${runtime} stripped" VERBATIM)
    list(APPEND LUMO_MINGW_RUNTIME_FILES ${stripped})
  else()
    list(APPEND LUMO_MINGW_RUNTIME_FILES ${path})
  endif()
endforeach()
if(LUMO_STRIP_SHIPPED)
  add_custom_target(lumo_mingw_runtime ALL DEPENDS ${LUMO_MINGW_RUNTIME_FILES})
endif()

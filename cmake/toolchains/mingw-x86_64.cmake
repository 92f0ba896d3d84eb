# Cross build for 64-bit Windows with mingw-w64 (posix threads): the broker's
# client library lumo_media_remote and the hosts that load it, run under wine in
# a 64-bit prefix. Without Debian's mingw-w64 compiler, stop here saying what to
# install.
find_program(LUMO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT LUMO_MINGW_CXX)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++-posix not found: install Debian's g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The mingw runtime linked in: the 64-bit client and its hosts carry no
# libstdc++-6.dll or libwinpthread-1.dll of their own, so none can be confused
# with the 32-bit ones beside the broker, which bear the same names.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

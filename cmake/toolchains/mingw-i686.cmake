# Cross build for 32-bit Windows with mingw-w64 (posix threads), run under wine.
# Without Debian's mingw-w64 compiler, and so without its runtime DLLs, stop here
# saying what to install.
find_program(LUMO_MINGW_CXX i686-w64-mingw32-g++-posix)
if(NOT LUMO_MINGW_CXX)
  message(FATAL_ERROR "i686-w64-mingw32-g++-posix not found: install Debian's g++-mingw-w64-i686-posix")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

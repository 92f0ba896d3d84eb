# Cross build for 32-bit Windows with mingw-w64 (posix threads), run under wine.
set(LUMO_MINGW_TRIPLET i686-w64-mingw32)
set(LUMO_MINGW_PACKAGE g++-mingw-w64-i686-posix)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

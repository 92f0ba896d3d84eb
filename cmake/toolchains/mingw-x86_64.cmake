# Cross build for 64-bit Windows with mingw-w64 (posix threads): the broker's
# client library lumo_media_remote and the hosts that load it, run under wine in
# a 64-bit prefix.
set(LUMO_MINGW_TRIPLET x86_64-w64-mingw32)
set(LUMO_MINGW_PACKAGE g++-mingw-w64-x86-64-posix)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# The mingw runtime linked in: the 64-bit client and its hosts carry no
# libstdc++-6.dll or libwinpthread-1.dll of their own, so none can be confused
# with the 32-bit ones beside the broker, which bear the same names.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

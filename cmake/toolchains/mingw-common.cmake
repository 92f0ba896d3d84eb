# The part of the mingw-w64 (posix threads) cross builds that the word sizes
# share, for the target triplet LUMO_MINGW_TRIPLET of Debian's compiler package
# LUMO_MINGW_PACKAGE; the programs run under wine. Without that compiler, and so
# without its runtime DLLs, stop here saying what to install.
find_program(LUMO_MINGW_CXX ${LUMO_MINGW_TRIPLET}-g++-posix)
if(NOT LUMO_MINGW_CXX)
  message(FATAL_ERROR "${LUMO_MINGW_TRIPLET}-g++-posix not found: install Debian's ${LUMO_MINGW_PACKAGE}")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${LUMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${LUMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

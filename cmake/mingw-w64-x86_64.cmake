# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-thread flavour, whose
# libstdc++ has std::thread and std::mutex). Use with
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Test executables run through Wine (CMAKE_CROSSCOMPILING_EMULATOR), so ctest works as on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HARKENWIRE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HARKENWIRE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HARKENWIRE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HARKENWIRE_MINGW}-windres)

# Headers and libraries come from the mingw-w64 tree only; programs (cmake's own helpers, Wine)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HARKENWIRE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 loader runs 64-bit programs directly; /usr/bin/wine would look for the 32-bit
# one first and talk about it.
find_program(HARKENWIRE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(HARKENWIRE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HARKENWIRE_WINE})
endif()

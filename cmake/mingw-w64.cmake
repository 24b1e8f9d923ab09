# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads):
# a console program that needs no DLL beyond Windows's own. The tests run
# it under wine, in a wine of the build's own (tests/wine.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
find_program(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
if(NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "x86_64-w64-mingw32-g++-posix is missing. It is in Debian's package "
        "g++-mingw-w64-x86-64-posix: apt install g++-mingw-w64-x86-64-posix, and wine64 on amd64")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/../tests/wine.sh ${CMAKE_BINARY_DIR}/wine)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

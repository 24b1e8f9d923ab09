# Cross build for Linux with Debian's cross compiler for one target of
# cmake/linux-targets.txt, chosen by its GNU triplet (the g++-TRIPLET
# package). The tests run the binary under qemu-user, without -L. A static
# program loads nothing. A dynamic program (the .deb's) loads its
# architecture's loader and libc6, which dpkg's multiarch installs, as the
# .deb's users run it.
include(${CMAKE_CURRENT_LIST_DIR}/linux-targets.cmake)
if(NOT SQUARE_TABLE_TRIPLET IN_LIST linux_triplets)
    list(JOIN linux_triplets ", " known)
    message(FATAL_ERROR "Name the target, one of cmake/linux-targets.txt: SQUARE_TABLE_TRIPLET=TRIPLET, "
        "where TRIPLET is ${known}")
endif()
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SQUARE_TABLE_TRIPLET)
set(triplet ${SQUARE_TABLE_TRIPLET})

string(REGEX MATCH "^[^-]+" cpu ${triplet})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
find_program(CMAKE_CXX_COMPILER ${triplet}-g++)
if(NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "${triplet}-g++ is missing. It is in Debian's package g++-${triplet}: "
        "apt install g++-${triplet} qemu-user")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${linux_qemu_${triplet}})

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

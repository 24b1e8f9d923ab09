# Cross build for Linux with Debian's cross compiler for one target,
# chosen by its GNU triplet (the g++-TRIPLET package), such as
# s390x-linux-gnu. The tests run the binary under qemu-user.
if(NOT SQUARE_TABLE_TRIPLET)
    message(FATAL_ERROR "Name the target: SQUARE_TABLE_TRIPLET=aarch64-linux-gnu, "
        "arm-linux-gnueabihf, i686-linux-gnu, powerpc64le-linux-gnu, riscv64-linux-gnu or s390x-linux-gnu")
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

# qemu-user names two of the processors otherwise.
set(qemu_i686 i386)
set(qemu_powerpc64le ppc64le)
if(DEFINED qemu_${cpu})
    set(cpu ${qemu_${cpu}})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${cpu} -L /usr/${triplet})

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

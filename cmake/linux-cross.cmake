# Cross build for Linux with Debian's cross compiler for one target of
# cmake/linux-targets.txt, chosen by its GNU triplet. The tests run the
# binary under qemu-user, without -L. A static program loads nothing. A
# dynamic program (the .deb's) loads its architecture's loader and libc6,
# which dpkg's multiarch installs, as the .deb's users run it.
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
    message(FATAL_ERROR "${triplet}-g++ is missing. It is in Debian's package ${linux_compiler_${triplet}}: "
        "apt install ${linux_compiler_${triplet}} qemu-user")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${linux_qemu_${triplet}})

# The program links the glibc that the release's archive serves for the
# target's architecture, libc6-dev:ARCH (multiarch), where it is installed:
# its start files, its libraries and its headers. The cross toolchain
# carries a copy of its own, which Debian does not rebuild for a release's
# security updates. The driver takes start files and libraries from the
# -B folder first. The headers take the place of the copy's folder in the
# compiler's own search list: the first folder there that holds glibc's
# features.h. -isystem alone would not do, since libstdc++'s headers reach
# the C headers through #include_next, which searches on from their own
# folder.
installed(libc6-dev:${linux_architecture_${triplet}} archive_glibc)
if(archive_glibc)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch
        OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
        OUTPUT_QUIET ERROR_VARIABLE report COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "#include <...> search starts here:\n(.*)\nEnd of search list" _ "${report}")
    string(REGEX REPLACE "\n? +" ";" folders "${CMAKE_MATCH_1}")
    set(search)
    set(replaced OFF)
    foreach(folder IN LISTS folders)
        if(NOT replaced AND EXISTS ${folder}/features.h)
            set(folder /usr/include/${multiarch} /usr/include)
            set(replaced ON)
        endif()
        list(APPEND search ${folder})
    endforeach()
    if(NOT replaced)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} searches no folder with glibc's features.h:\n${report}")
    endif()
    list(REMOVE_DUPLICATES search)
    list(TRANSFORM search PREPEND "-isystem ")
    list(JOIN search " " search)
    set(CMAKE_CXX_FLAGS_INIT "-nostdinc ${search}")
    set(CMAKE_EXE_LINKER_FLAGS_INIT -B/usr/lib/${multiarch}/)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

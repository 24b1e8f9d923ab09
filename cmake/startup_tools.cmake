# startup_tools_missing: why this machine cannot make the start-up order,
# in words that name the Debian packages which would let it, or empty if
# it can. The order traces the program under qemu-x86_64 with python3, and
# lld links it. A tool counts if PATH has it, as for the build's commands.
set(startup_tools_missing)
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(startup_tools_missing "it is made for x86-64, and this build is for ${CMAKE_SYSTEM_PROCESSOR}")
    return()
endif()
include(CheckLinkerFlag)
unset(SQUARE_TABLE_HAVE_LLD CACHE) # checked anew, as lld may have come since
check_linker_flag(CXX -fuse-ld=lld SQUARE_TABLE_HAVE_LLD)
find_program(SQUARE_TABLE_QEMU qemu-x86_64 NO_CMAKE_SYSTEM_PATH)
find_program(SQUARE_TABLE_PYTHON python3 NO_CMAKE_SYSTEM_PATH)
set(packages)
if(NOT SQUARE_TABLE_HAVE_LLD)
    list(APPEND packages lld)
endif()
if(NOT SQUARE_TABLE_QEMU)
    list(APPEND packages qemu-user)
endif()
if(NOT SQUARE_TABLE_PYTHON)
    list(APPEND packages python3)
endif()
if(packages)
    list(JOIN packages " " packages)
    set(startup_tools_missing "it needs lld, qemu-x86_64 and python3 (apt install ${packages})")
endif()

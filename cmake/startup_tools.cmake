# startup_tools_missing: why this machine cannot make the start-up order,
# naming the Debian packages that would let it, or empty if it can. lld
# counts if the compiler links with it (-fuse-ld=lld), as the build does.
# qemu-x86_64 and python3 count if PATH has them, as for the commands that
# the build runs.
set(startup_tools_missing)
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SQUARE_TABLE_LINKS_WITH_LLD)
find_program(SQUARE_TABLE_QEMU qemu-x86_64 NO_CMAKE_SYSTEM_PATH)
find_program(SQUARE_TABLE_PYTHON python3 NO_CMAKE_SYSTEM_PATH)
if(NOT SQUARE_TABLE_LINKS_WITH_LLD OR NOT SQUARE_TABLE_QEMU OR NOT SQUARE_TABLE_PYTHON)
    set(startup_tools_missing "it needs lld, qemu-x86_64 and python3 (apt install lld qemu-user python3)")
endif()

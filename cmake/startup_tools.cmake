# Sets startup_tools_missing and startup_lld_options. startup_tools_missing
# says why this machine cannot make the start-up order, naming the Debian
# packages that would let it, or is empty if it can. qemu-x86_64, python3
# and lld's ld.lld count if PATH has them, as for the commands that the
# build runs. startup_lld_options are the options with which the compiler
# links with lld: -fuse-ld=lld, after a -B folder of the build that holds
# a link to PATH's ld.lld. A cross compiler looks in PATH only for
# TRIPLET-ld.lld, a name that lld does not install, but first for ld.lld
# in its -B folders. lld counts if the compiler links with these options.
set(startup_tools_missing)
find_program(SQUARE_TABLE_QEMU qemu-x86_64 NO_CMAKE_SYSTEM_PATH)
find_program(SQUARE_TABLE_PYTHON python3 NO_CMAKE_SYSTEM_PATH)
find_program(SQUARE_TABLE_LLD ld.lld NO_CMAKE_SYSTEM_PATH)
set(lld_folder)
if(SQUARE_TABLE_LLD)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/lld)
    file(CREATE_LINK ${SQUARE_TABLE_LLD} ${CMAKE_BINARY_DIR}/lld/ld.lld SYMBOLIC)
    set(lld_folder -B${CMAKE_BINARY_DIR}/lld/)
endif()
set(startup_lld_options ${lld_folder} -fuse-ld=lld)
include(CheckLinkerFlag)
check_linker_flag(CXX "${startup_lld_options}" SQUARE_TABLE_LINKS_WITH_LLD)
if(NOT SQUARE_TABLE_LINKS_WITH_LLD OR NOT SQUARE_TABLE_QEMU OR NOT SQUARE_TABLE_PYTHON)
    set(startup_tools_missing "it needs lld, qemu-x86_64 and python3 (apt install lld qemu-user python3)")
endif()

# Read by cpack before it makes each package.

# Every time stamp in a package is SOURCE_DATE_EPOCH: the caller's if set,
# else the time of the last commit, so that two builds of one commit give
# the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_SOURCE_TREE} log -1 --format=%ct
        OUTPUT_VARIABLE last_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(last_commit)
        set(ENV{SOURCE_DATE_EPOCH} ${last_commit})
    endif()
endif()

# The tarball also carries LICENSE at its top.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INSTALLED_DIRECTORIES "${CPACK_TARBALL_TOP};.")
endif()

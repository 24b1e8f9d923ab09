# source_date_epoch: the one time that the build writes into what it ships,
# in the packages and in the Windows program's header. It is the caller's
# SOURCE_DATE_EPOCH if set, else the time of the last commit, else (in a
# tree without git, such as a source archive) the time of the latest
# changelog entry (cmake/changelog.cmake).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT source_date_epoch)
    set(source_date_epoch ${changelog_epoch})
endif()

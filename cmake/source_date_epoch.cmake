# source_date_epoch: the one time that the build writes into what it ships,
# in the packages and in the Windows program's header, as dpkg-buildpackage
# takes it for the .debs: the caller's SOURCE_DATE_EPOCH if set, else the
# time of the latest changelog entry (cmake/changelog.cmake).
set(source_date_epoch ${changelog_epoch})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
endif()

# The version and the date of the latest release, from debian/changelog (a
# Debian changelog), the one place where they are written. Read by CMake
# alone, so that a source archive builds without dpkg's tools or git:
#   changelog_version   X.Y.Z, from "square-table (X.Y.Z) unstable; ..."
#   changelog_date      2026-12-15, the entry's date as written
#   changelog_epoch     its time in seconds since 1970, as SOURCE_DATE_EPOCH
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} heading LIMIT_COUNT 1 REGEX "^[a-z0-9.+-]+ \\(")
file(STRINGS ${changelog} trailer LIMIT_COUNT 1 REGEX "^ -- ")
string(REGEX MATCH "\\(([^)]+)\\)" _ "${heading}")
set(changelog_version ${CMAKE_MATCH_1})
# " -- Name <address>  Tue, 15 Dec 2026 08:50:14 +0000"
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
string(REGEX MATCH "> +[A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$"
    _ "${trailer}")
if(NOT changelog_version OR NOT CMAKE_MATCH_0)
    message(FATAL_ERROR "debian/changelog: no version or no date in its first entry")
endif()
list(FIND months ${CMAKE_MATCH_2} month0) # January 0
if(month0 LESS 0)
    message(FATAL_ERROR "debian/changelog: ${CMAKE_MATCH_2} is not a month, in the line\n${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
math(EXPR month "${month0} + 1")
set(changelog_date ${year}-${month}-${day})
if(month LESS 10)
    set(changelog_date ${year}-0${month}-${day})
endif()
# Days since 1970-01-01, counted in years that start in March, so that
# February's leap day falls at a year's end.
math(EXPR march_based "(${month0} + 10) % 12") # March 0, ... February 11
math(EXPR y "${year} - ${march_based} / 10")
math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${march_based} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR changelog_epoch "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
    ${CMAKE_MATCH_7} -(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")

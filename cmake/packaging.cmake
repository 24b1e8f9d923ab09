# Debian package and tarball, made by `cpack -G DEB` or `cpack -G TGZ`
# in a build folder.

set(CPACK_PACKAGE_NAME square-table)
set(CPACK_PACKAGE_VENDOR "square_table developers")
set(CPACK_PACKAGE_CONTACT "square_table developers <maintainers@square-table.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the table of the squares of 1 to 100")
set(CPACK_PACKAGE_DESCRIPTION [=[
square_table writes the squares of the whole numbers 1 to 100 to standard
output, one line per number, each with a German caption. Every line is
flushed as soon as it is complete, and a failed write is reported with
exit status 1.]=])
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_amd64")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is worked out from the binary by dpkg-shlibdeps: libc6 and
# libstdc++6 for a dynamic build, nothing for the static release build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

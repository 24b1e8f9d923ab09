# cpack makes a Debian package and a tarball. The package's binary prints
# the table, its manual page is there, its control fields are filled in,
# and it depends on a shared library package exactly when the binary
# needs shared libraries.
#   bash tests/package.sh PATH/TO/square_table BUILD_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

cpack --config "$2/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/packages" >/dev/null
deb=$(echo "$tmp"/packages/*.deb)
tarball=$(echo "$tmp"/packages/*.tar.gz)

dpkg-deb -x "$deb" "$tmp/root"
run "$tmp/root/usr/bin/square_table" </dev/null
check_table "packaged binary"
check_that "packaged manual page" test -s "$tmp/root/usr/share/man/man1/square_table.1"

for field in Package Version Maintainer Description Section Architecture; do
    check_that "control field $field" test -n "$(dpkg-deb -f "$deb" "$field")"
done
check "package name" "square-table" "$(dpkg-deb -f "$deb" Package)"
if readelf -d "$bin" | grep -q NEEDED; then
    check_that "a dynamic binary depends on libc6" grep -q libc6 <(dpkg-deb -f "$deb" Depends)
else
    check "a static binary depends on nothing" "" "$(dpkg-deb -f "$deb" Depends)"
fi

tar -tzf "$tarball" >"$tmp/listing"
for file in bin/square_table share/man/man1/square_table.1; do
    check_that "tarball has $file" grep -q "/$file\$" "$tmp/listing"
done

finish

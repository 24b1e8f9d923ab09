# The version and the date are written in one place, debian/changelog: a new
# entry there gives the .deb, its file name and the manual page the new
# version, and the manual page the new date, with nothing else changed.
# Without git, and without SOURCE_DATE_EPOCH, every file of the package has
# the new entry's time; with SOURCE_DATE_EPOCH, its time.
#   bash tests/version.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# (NAME: how the packages' file names start: PACKAGE_VERSION, the package's
# name and version)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2 package=${4%_"$3"}
copy=$tmp/source
bash "$source_dir/tools/copy_source.sh" "$source_dir" "$copy" --exclude=./.git
{
    printf '%s (9.8.7) unstable; urgency=medium\n\n  * A later release.\n\n' "$package"
    printf ' -- Somebody <somebody@square-table.invalid>  Sat, 29 Feb 2048 23:30:00 -0130\n\n'
    cat "$source_dir/debian/changelog"
} >"$copy/debian/changelog"

# files_time DEB: the distinct times of the files in DEB.
files_time() { dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' | sort -u; }

# The build runs where the caller's DEB_HOST_ARCH names another
# architecture: the .deb is still for the compiler's.
architecture=$(dpkg-architecture -f -qDEB_HOST_ARCH)
foreign_architecture=$([[ $architecture == s390x ]] && echo arm64 || echo s390x)
build=$tmp/build
env -u SOURCE_DATE_EPOCH DEB_HOST_ARCH="$foreign_architecture" cmake --preset deb -S "$copy" -B "$build" \
    -DSQUARE_TABLE_PACKAGE_DIR="$tmp/packages" -DBUILD_TESTING=OFF >/dev/null
DEB_HOST_ARCH=$foreign_architecture cmake --build "$build" --target pack >/dev/null
deb=$tmp/packages/${package}_9.8.7_$architecture.deb
check_that "the .deb's file name has the new version and the compiler's architecture" test -f "$deb"
check "the .deb's version" 9.8.7 "$(dpkg-deb -f "$deb" Version)"
check "the .deb's architecture" "$architecture" "$(dpkg-deb -f "$deb" Architecture)"
dpkg-deb -x "$deb" "$tmp/root"
check "the manual page's version and date" '.TH SQUARE_TABLE 1 2048-02-29 "square_table 9.8.7" "User Commands"' \
    "$(gunzip -c "$tmp/root/usr/share/man/man1/square_table.1.gz" | head -n 1)"
# 2048-02-29 23:30 at -01:30 is 2048-03-01 01:00 UTC.
check "without git, the files' time is the new entry's" "2048-03-01 01:00:00" "$(files_time "$deb")"

SOURCE_DATE_EPOCH=1000000000 cmake "$build" >/dev/null
cmake --build "$build" --target pack >/dev/null
check "with SOURCE_DATE_EPOCH, the files' time is its" "2001-09-09 01:46:40" "$(files_time "$deb")"

finish

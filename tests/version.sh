# The version and the date are written in one place, doc/changelog: a new
# entry there gives the .deb, its file name and the manual page the new
# version, and the manual page the new date, with nothing else changed.
#   bash tests/version.sh PACKAGE_DIR SOURCE_DIR VERSION
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
copy=$tmp/source
bash "$source_dir/tools/copy_source.sh" "$source_dir" "$copy" --exclude=./.git
{
    printf 'square-table (9.8.7) unstable; urgency=medium\n\n  * A later release.\n\n'
    printf ' -- Somebody <somebody@square-table.invalid>  Sat, 29 Feb 2048 23:30:00 -0130\n\n'
    cat "$source_dir/doc/changelog"
} >"$copy/doc/changelog"

build=$tmp/build
cmake --preset deb -S "$copy" -B "$build" -DSQUARE_TABLE_PACKAGE_DIR="$tmp/packages" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target pack >/dev/null
deb=$tmp/packages/square-table_9.8.7_amd64.deb
check_that "the .deb's file name has the new version" test -f "$deb"
check "the .deb's version" 9.8.7 "$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$tmp/root"
check "the manual page's version and date" '.TH SQUARE_TABLE 1 2048-02-29 "square_table 9.8.7" "User Commands"' \
    "$(gunzip -c "$tmp/root/usr/share/man/man1/square_table.1.gz" | head -n 1)"
# Without git, the time of every file is the new entry's: 2048-03-01 01:00 UTC.
check "the files' time" "2048-03-01 01:00:00" \
    "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' | sort -u)"

finish

# The version and the date are written in one place, debian/changelog: a
# new entry there gives the .deb that dpkg-buildpackage makes, its file
# name and the manual page the new version, and the manual page the new
# date, with nothing else changed. Without SOURCE_DATE_EPOCH, every file of
# the .deb has the new entry's time; with SOURCE_DATE_EPOCH, its time. A
# misspelt month in the entry's date stops configure, which names the line.
#   bash tests/version.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# (NAME: how the packages' file names start: PACKAGE_VERSION, the package's
# name and version)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2 package=${4%_"$3"}
copy=$tmp/source/$package
bash "$source_dir/tools/copy_source.sh" "$source_dir" "$copy" --exclude=./.git
# new_entry DATE: the copy's changelog starts with an entry of version
# 9.8.7 and DATE, in the line of its author.
new_entry() {
    author_line=" -- Somebody <somebody@square-table.invalid>  $1"
    {
        printf '%s (9.8.7) unstable; urgency=medium\n\n  * A later release.\n\n' "$package"
        printf '%s\n\n' "$author_line"
        cat "$source_dir/debian/changelog"
    } >"$copy/debian/changelog"
}
new_entry "Sat, 29 Feb 2048 23:30:00 -0130"

# files_time DEB: the distinct times of the files in DEB.
files_time() { dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' | sort -u; }
# build [OPTION...]: the .deb, made from the copy without its suite, with
# SOURCE_DATE_EPOCH=$epoch if set, and with nothing from the caller's
# environment.
epoch=""
build() {
    (cd "$copy" && env -i PATH="$(getconf PATH)" DEB_BUILD_OPTIONS=nocheck ${epoch:+SOURCE_DATE_EPOCH=$epoch} \
        dpkg-buildpackage -b -us -uc "$@") >"$tmp/log" 2>&1 || tail -n 20 "$tmp/log" >&2
}

architecture=$(dpkg --print-architecture)
deb=$tmp/source/${package}_9.8.7_$architecture.deb
build
check_that "the .deb's file name has the new version" test -f "$deb"
check "the .deb's version" 9.8.7 "$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$tmp/root"
check "the manual page's version and date" '.TH SQUARE_TABLE 1 2048-02-29 "square_table 9.8.7" "User Commands"' \
    "$(gunzip -c "$tmp/root/usr/share/man/man1/square_table.1.gz" | head -n 1)"
# 2048-02-29 23:30 at -01:30 is 2048-03-01 01:00 UTC, later than any
# file of the copy: every file takes it all the same.
check "without SOURCE_DATE_EPOCH, the files' time is the new entry's" "2048-03-01 01:00:00" "$(files_time "$deb")"

# The same build packed again (-nc), at another time.
rm -f "$deb"
epoch=1000000000 build -nc
check "with SOURCE_DATE_EPOCH, the files' time is its" "2001-09-09 01:46:40" "$(files_time "$deb")"

new_entry "Sat, 29 Fbe 2048 23:30:00 -0130"
run cmake -S "$copy" -B "$tmp/misspelt"
check "a misspelt month: configure's exit status" 1 "$status"
check_that "a misspelt month: configure names the line" grep -qxF "  $author_line" "$tmp/err"

finish

# The packages are the same, byte for byte, wherever they are built.
# reprotest builds them again from a copy of this tree, varying everything
# about the build that it can vary on this machine (doc/packaging.md names
# what it cannot), and finds no difference from the packages in
# PACKAGE_DIR, which the package build has just made: every file that
# SHA256SUMS lists, and SHA256SUMS itself. The record of the build is left
# out, as dpkg-genbuildinfo writes the time and environment of each build
# into it. The varied build makes the packages alone: their bytes are
# what is compared, and the suites have run against the same bytes. Every
# time stamp in a package is the latest changelog entry's, unless
# SOURCE_DATE_EPOCH says otherwise.
#   bash tests/reproducible.sh PACKAGE_DIR SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

packages=$1 source_dir=$2
# The packages' one time: the caller's SOURCE_DATE_EPOCH, or the latest
# changelog entry's. Their records must name it, and the varied build
# takes it too.
epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -STimestamp)}
# listed: the files that the packages' SHA256SUMS lists.
listed() { bash "$source_dir/tools/package_list.sh" "$packages"; }
check "the packages' records name their time" " SOURCE_DATE_EPOCH=\"$epoch\"" \
    "$(grep -h '^ SOURCE_DATE_EPOCH=' "$packages"/*.buildinfo | sort -u)"
export SOURCE_DATE_EPOCH=$epoch

# The tree as it is, commit and changes alone, without the builds; the
# record of each build names the same commit, and the same changes.
bash "$source_dir/tools/copy_source.sh" "$source_dir" "$tmp/source"
# The packages' folder in the copy, in the same place as in the tree;
# reprotest finds those of the control build in the same place under
# source-root/.
in_source=$(realpath -m --relative-to="$source_dir" "$packages")
mkdir -p "$tmp/control/source-root/$in_source"
(cd "$packages" && listed | xargs -d '\n' cp -p -t "$tmp/control/source-root/$in_source/" SHA256SUMS)
# Varied: the environment, the build path, the kernel's name, ASLR, the
# number of CPUs, the time (faketime), the order in which directories list
# (disorderfs), the domain and host names, HOME, the locale, PATH, the time
# zone and the umask. Not varied: the user and group, which needs a second
# account and sudo. The package build ran with ASLR and every CPU, so the
# varied build runs without ASLR and on one CPU, which reprotest gives its
# own control build. reprotest's time zones (GMT+12 against GMT-14) are
# POSIX strings, for which no tool reads a file; the varied build runs in
# one that a tool must read a zoneinfo file for, which the package build's
# own fixed zone must override.
build="export TZ=\${NAMED_ZONE:-\$TZ}; cmake --workflow --preset package-quick"
reprotest --vary=-user_group --vary=-aslr --vary=-num_cpus --vary=environment.variables+=NAMED_ZONE=Pacific/Kiritimati --store-dir="$tmp/store" \
    --control-build "$tmp/control" -s "$tmp/source" "$build" "$in_source/SHA256SUMS $(listed | sed "s|^|$in_source/|" | xargs)" \
    >"$tmp/reprotest.log" 2>&1
status=$?
check "reprotest: the same packages from the varied build" 0 "$status"
# On a failure, what failed in the build, then reprotest's own last words.
((status == 0)) || { grep -E -B2 -A10 '^FAIL|\*\*\*Failed|FAILED:' "$tmp/reprotest.log" | head -n 80; tail -n 20 "$tmp/reprotest.log"; } >&2

# every_time_stamp PACKAGE: the distinct times of the files in PACKAGE.
# A zip holds them in local time, which the package build sets to UTC.
every_time_stamp() {
    case $1 in
    *.zip) zipinfo -T "$1" | awk 'NF == 8 {print $7}' |
        sed -E 's/^(....)(..)(..)\.(..)(..)(..)$/\1-\2-\3 \4:\5:\6/' ;;
    *.deb) dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' ;;
    *) gunzip -c "$1" | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' ;;
    esac | sort -u
}

zip=""
# Every package that SHA256SUMS lists. A zip keeps time in steps of two
# seconds; zip rounds up.
while read -r package; do
    package=$packages/$package
    case $package in
    *.origin) continue ;;
    *.zip) time=$(((epoch + 1) / 2 * 2)) zip=$package ;;
    *) time=$epoch ;;
    esac
    check "${package##*/}: time stamps are SOURCE_DATE_EPOCH's" "$(TZ=UTC date -d "@$time" '+%F %T')" \
        "$(every_time_stamp "$package")"
done < <(listed)
# The Windows program's header holds a time of its own.
unzip -q "$zip" -d "$tmp/zip"
check "square_table.exe: its header's time is SOURCE_DATE_EPOCH's" "$(TZ=UTC date -d "@$epoch" '+%a %b %e %T %Y')" \
    "$(TZ=UTC x86_64-w64-mingw32-objdump -p "$tmp"/zip/*/square_table.exe | sed -n 's/^Time\/Date\t*//p')"

finish

# Two builds of the last commit give the same packages, byte for byte: two
# fresh clones in different folders, built one after the other by callers
# with the umasks 022 and 002. Their time stamps are the commit's, unless
# SOURCE_DATE_EPOCH says otherwise.
#   bash tests/reproducible.sh build/packages SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
if ! git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
    echo "skipped: $source_dir is not a git checkout with a commit"
    exit 77
fi
unset SOURCE_DATE_EPOCH

# build_packages FOLDER UMASK: clones the last commit into FOLDER and makes
# every package there with the package preset, in FOLDER/build/packages.
build_packages() (
    umask "$2"
    git clone -q "$source_dir" "$1" && cd "$1" || exit
    if ! { cmake --preset package && cmake --build --preset package; } >"$1.log" 2>&1; then
        tail -n 30 "$1.log" >&2
        exit 1
    fi
)

build_packages "$tmp/one" 022
check "first build, umask 022" 0 "$?"
build_packages "$tmp/second/two" 002
check "second build, umask 002" 0 "$?"
for package in "$tmp"/one/build/packages/*; do
    check_file "${package##*/} is the same" "$package" "$tmp/second/two/build/packages/${package##*/}"
done
check "both builds make the same packages" "$(ls "$tmp/one/build/packages")" \
    "$(ls "$tmp/second/two/build/packages")"

# every_time_stamp PACKAGE: the distinct times of the files in PACKAGE.
every_time_stamp() {
    if [[ $1 == *.deb ]]; then
        dpkg-deb --fsys-tarfile "$1"
    else
        gunzip -c "$1"
    fi | TZ=UTC tar --full-time -tv | awk '{print $4, $5}' | sort -u
}

commit_time=$(TZ=UTC date -d "@$(git -C "$source_dir" log -1 --format=%ct)" '+%F %T')
for package in "$tmp"/one/build/packages/*.{deb,tar.gz}; do
    check "${package##*/}: time stamps are the commit's" "$commit_time" \
        "$(every_time_stamp "$package")"
done
SOURCE_DATE_EPOCH=1000000000 cpack --config "$tmp/one/build/deb/CPackConfig.cmake" \
    -G DEB -B "$tmp/epoch" >/dev/null
check "SOURCE_DATE_EPOCH is honoured" "2001-09-09 01:46:40" \
    "$(every_time_stamp "$tmp"/epoch/*.deb)"

finish

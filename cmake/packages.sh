#!/bin/bash
# Makes every package in build/packages, then lists them in SHA256SUMS
# with the record of the build environment (cmake/buildinfo.sh). For each
# build that ships it runs that build's workflow (configure, build, test the
# binary, pack), the build and pack steps under strace, which notes in
# BUILD_DIR/inputs.trace every file that they open or run.
#   bash cmake/packages.sh SOURCE_DIR VERSION TRIPLET...
set -euo pipefail
source_dir=$1 version=$2
shift 2
cd "$source_dir"
# Every build runs in the one time zone and locale, whatever the caller's:
# a tool that reads them (troff reads the zone's file for its date) then
# reads the same files everywhere, and the record names the same packages.
export TZ=UTC0 LC_ALL=C.UTF-8
unset LANGUAGE
packages=build/packages
rm -rf "$packages"

# workflow PRESET BUILD_DIR
workflow() {
    rm -f "$2/inputs.trace"
    cmake --preset "$1"
    traced "$2" cmake --build --preset "$1"
    ctest --preset "$1"
    traced "$2" cmake --build --preset "$1-pack"
}
traced() {
    strace -f -qq -z -e trace=execve,open,openat -e signal=none -A -o "$1/inputs.trace" "${@:2}"
}

builds=(build/release build/deb build/windows)
workflow release build/release
workflow deb build/deb
workflow windows build/windows
for triplet; do
    SQUARE_TABLE_TRIPLET=$triplet workflow cross "build/cross/$triplet"
    builds+=("build/cross/$triplet")
done

bash cmake/buildinfo.sh write "$source_dir" "$packages" "$version" "${builds[@]}"
(cd "$packages" && sha256sum -- *.deb *.tar.gz *.zip *.buildinfo >SHA256SUMS)

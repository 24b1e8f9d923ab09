#!/bin/bash
# Makes the package of one build in OUT_DIR, the same bytes wherever it is
# made: every file in it has the time SOURCE_DATE_EPOCH, the modes that
# umask 022 leaves and root as its owner, and its place in the archive
# comes from its name alone.
# The tarballs and the zip, whose program is linked statically, also carry
# the notices of the code of other projects in it (packaging/notices.sh).
#   packaging/make_package.sh tar.gz|zip BUILD_DIR PACKAGE_FILE_NAME OUT_DIR HOMEPAGE MAP
# MAP is the linker's map of the program, which the notices of a static
# program need, with HOMEPAGE, where the source is public. The last line is
# "made PATH", PATH the package's; the line before it is "built
# using: SOURCES", the Debian source packages of the code that the program
# carries (packaging/linked_in.sh).
set -euo pipefail

format=$1 name=$3 homepage=${5:-} map=${6:-}
build=$(cd "$2" && pwd)
mkdir -p "$4"
out=$(cd "$4" && pwd)
source_dir=$(realpath "$(dirname "$0")/..")
# The build passes its SOURCE_DATE_EPOCH (cmake/source_date_epoch.cmake).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:?}
# As dpkg-buildpackage does; archive tools store the modes that it leaves.
umask 022
export LC_ALL=C.UTF-8 TZ=UTC0

stage=$build/stage
rm -rf "$stage"
mkdir -p "$stage"
package=$out/$name.$format
rm -f "$package"

# install_into ROOT PREFIX: installs the build under ROOT, with PREFIX as the
# prefix that the package installs to, and gives every file there the one
# time stamp.
install_into() {
    DESTDIR=$1 cmake --install "$build" --prefix "$2" >/dev/null
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

case $format in
tar.gz)
    install_into "$stage" "/$name"
    cp "$source_dir/LICENSE" "$stage/$name/LICENSE"
    bash "$source_dir/packaging/notices.sh" "${map:?needs MAP, the map of the link of a static build}" "$build" "${homepage:?names no HOMEPAGE}" >"$stage/$name/THIRD-PARTY-NOTICES"
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -C "$stage" -cf - "$name" | gzip -9n >"$package"
    ;;
zip)
    notices=$stage/$name/THIRD-PARTY-NOTICES.txt
    install_into "$stage/$name" /
    bash "$source_dir/packaging/notices.sh" "${map:?needs MAP, the map of the link of a static build}" "$build" "${homepage:?names no HOMEPAGE}" | sed 's/$/\r/' >"$notices"
    touch -d "@$SOURCE_DATE_EPOCH" "$notices"
    # No directory entries and no extra fields: the names, modes, times
    # and contents alone, in the order of the names.
    (cd "$stage" && find "$name" -type f | sort | zip -q -X -D -9 "$package" -@)
    ;;
*)
    echo "make_package.sh: unknown format: $format" >&2
    exit 2
    ;;
esac
echo "built using: $(bash "$source_dir/packaging/linked_in.sh" "$map" "$build" --sources)"
echo "made $package"

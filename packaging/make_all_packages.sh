#!/bin/bash
# Makes every package in PACKAGE_DIR, then lists them in SHA256SUMS with
# NAME_ARCH.origin (ARCH: the machine's). For each BUILD, a preset, with
# the triplet of a Linux target after a colon for the cross builds
# (cross:TRIPLET), it runs that build's workflow (configure, build, test
# the binary if SUITES is 1, pack). The .debs (deb, cross-deb:TRIPLET) are
# made by dpkg-buildpackage instead, each with its .buildinfo and .changes.
# NAME is how the packages' file names start: PACKAGE_VERSION, the
# package's name and version.
# dpkg-genbuildinfo writes the record of the tarballs and the zip,
# NAME_static.buildinfo, from CONTROL, whose Build-Depends are what their
# builds need, and from debian/changelog. The .origin file holds what
# Debian's record has no field for: the commit, and the Debian source
# packages of the code that each package's program carries, as Debian's
# Static-Built-Using names them.
#   bash packaging/make_all_packages.sh SOURCE_DIR PACKAGE_DIR VERSION NAME SOURCE_DATE_EPOCH SUITES CONTROL BUILD...
set -euo pipefail
source_dir=$1 packages=$2 name=$4 suites=$6 control=$7 package=${4%_"$3"}
# Every build takes the one time of the packages from the environment
# (cmake/source_date_epoch.cmake), and the record names it.
export SOURCE_DATE_EPOCH=$5
shift 7
mkdir -p "$packages"
cd "$source_dir"
# Every build runs in the one time zone and locale, whatever the caller's:
# a tool that reads them (troff reads the zone's file for its date) then
# reads the same files everywhere.
export TZ=UTC0 LC_ALL=C.UTF-8
unset LANGUAGE
# The packages follow from the commit and the packages that the record
# names. They do not follow from the caller's compiler, flags, toolchain,
# launchers or install mode, which CMake would take from these variables,
# nor from the archivers' options, nor from what dpkg's tools take from
# DEB_* and DPKG_* (a DEB_HOST_ARCH of another architecture, say). Each
# build is configured afresh, so that nothing comes from a cache that an
# earlier configure with other variables left.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_INSTALL_MODE \
    CMAKE_CXX_COMPILER_LAUNCHER CMAKE_CXX_LINKER_LAUNCHER TAR_OPTIONS GZIP ZIP ZIPOPT
while read -r variable; do
    unset "$variable"
done < <(compgen -e | grep -E '^(DEB|DPKG)_')
# Only the system's own folders of commands (getconf PATH) are searched,
# so that no command that comes first on the caller's PATH runs (a pyenv
# shim, say).
PATH=$(getconf PATH)
export PATH
# What the last run made, as its SHA256SUMS lists it, and its record go
# first; the list itself stays until this run writes its own, so that a
# run that fails leaves it for the next.
if [[ -f $packages/SHA256SUMS ]]; then
    bash tools/package_list.sh "$packages" | (cd "$packages" && xargs -r -d '\n' rm -f -- "$package"_*.buildinfo "$package"_*.changes)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=../tools/build_dir.sh
source tools/build_dir.sh
machine=$(dpkg --print-architecture)

# workflow NAME INDEX: the workflow of the preset NAME, built from scratch,
# whatever an earlier build left. Writes what it made to INDEX.made: the
# package and the source packages of what its program carries, a line each.
workflow() {
    local output
    if [[ $1 == deb || $1 == cross-deb ]]; then
        debian_build "$2"
        return
    fi
    cmake --preset "$1" --fresh -DSQUARE_TABLE_PACKAGE_DIR="$packages"
    cmake --build --preset "$1" --clean-first
    if ((suites)); then
        ctest --preset "$1"
    fi
    output=$(cmake --build --preset "$1-pack")
    echo "$output"
    printf '%s\n' "$(sed -n 's|^made .*/||p' <<<"$output")" "$(sed -n 's/^built using: //p' <<<"$output")" \
        >"$work/$2.made"
}

# debian_build INDEX: the machine's .deb, or SQUARE_TABLE_TRIPLET's, as
# dpkg-buildpackage makes it in a copy of the tree without its builds and
# .git, in build/dpkg/ARCH/, where the copy stays.
# A cross build's record names the cross compiler and the architecture's
# libc6 and libc6-dev too, where installed, which dpkg leaves to the build
# machine.
debian_build() {
    local architecture=$machine compiler options=() folder build
    if [[ -n $SQUARE_TABLE_TRIPLET ]]; then
        read -r architecture compiler < <(bash tools/linux_targets.sh cmake/linux-targets.txt |
            awk -F '\t' -v triplet="$SQUARE_TABLE_TRIPLET" '$1 == triplet {print $2, $5}') ||
            { echo "make_all_packages.sh: cmake/linux-targets.txt has no $SQUARE_TABLE_TRIPLET" >&2; return 1; }
    fi
    folder=$(build_dir dpkg "$architecture")
    rm -rf "$folder"
    bash tools/copy_source.sh . "$folder/$package" --exclude=./.git
    build=$folder/$package/build/deb
    if [[ $architecture != "$machine" ]]; then
        build=$folder/$package/build/cross-deb/$SQUARE_TABLE_TRIPLET
        sed "s/^Build-Depends: /&$compiler:native, libc6:$architecture, libc6-dev:$architecture, /" debian/control \
            >"$folder/control"
        options=(-a"$architecture" --buildinfo-option=-c"$folder/control")
    fi
    ((suites)) || export DEB_BUILD_OPTIONS=nocheck
    (cd "$folder/$package" && dpkg-buildpackage -b -us -uc "${options[@]}")
    mv "$folder/${name}_$architecture".{deb,buildinfo,changes} "$packages/"
    printf '%s\n' "${name}_$architecture.deb" "$(bash packaging/linked_in.sh "$build/square_table.map" "$build" --sources)" \
        >"$work/$1.made"
}

# Two builds at a time: each has folders of its own, and while one links
# or waits on qemu, the other compiles. Each build's output is shown whole
# when it ends; what they made is listed in the order of the builds,
# whatever order they end in. After a failure, no build starts.
builds=("$@") at_once=2 index=() failed=()
reap() {
    local pid status=0
    wait -n -p pid "${!index[@]}" || status=$?
    cat "$work/${index[pid]}.log"
    ((status == 0)) || failed+=("${builds[${index[pid]}]}")
    unset "index[pid]"
}
for i in "${!builds[@]}"; do
    while ((${#index[@]} >= at_once)); do reap; done
    ((${#failed[@]} == 0)) || break
    build=${builds[i]} triplet=${builds[i]#*:}
    [[ $triplet != "$build" ]] || triplet=""
    (SQUARE_TABLE_TRIPLET=$triplet workflow "${build%%:*}" "$i") >"$work/$i.log" 2>&1 &
    index[$!]=$i
done
while ((${#index[@]})); do reap; done
if ((${#failed[@]})); then
    echo "make_all_packages.sh: failed: ${failed[*]}" >&2
    exit 1
fi
made=()
for i in "${!builds[@]}"; do
    mapfile -t -O "${#made[@]}" made <"$work/$i.made"
done

origin=${name}_$machine.origin files=()
commit=$(git rev-parse -q --verify HEAD 2>/dev/null) || commit="none (not a git checkout)"
[[ -z $(git status --porcelain --untracked-files=no 2>/dev/null) ]] || commit+=" with uncommitted changes"
{
    echo "Commit: $commit"
    echo "Static-Built-Using:"
    for ((i = 0; i < ${#made[@]}; i += 2)); do
        echo " ${made[i]}: ${made[i + 1]}"
        files+=("${made[i]}")
    done
} >"$packages/$origin"
files+=("$origin")
# dpkg-genbuildinfo takes the files that the record covers from
# debian/files, with their checksums: all but the .debs, which have their
# own. It reads the Build-Depends of each build profile.
record=$work/record
mkdir -p "$record/debian"
cp "$control" "$record/debian/control"
for file in "${files[@]}"; do
    [[ $file == *.deb ]] || (cd "$record" && dpkg-distaddfile "$file" utils optional)
done
(cd "$record" && DEB_BUILD_PROFILES=pkg.$package.all dpkg-genbuildinfo --build=any \
    -l"$source_dir/debian/changelog" -u"$packages" -O"$packages/${name}_static.buildinfo")
(cd "$packages" && sha256sum -- "${files[@]}" >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)

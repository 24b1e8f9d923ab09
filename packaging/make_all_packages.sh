#!/bin/bash
# Makes every package in PACKAGE_DIR, then lists them in SHA256SUMS
# with the record of the build environment (packaging/buildinfo.sh). For each
# BUILD, a preset, with the triplet of a Linux target after a colon for the
# cross builds (cross:TRIPLET), it runs that build's workflow (configure,
# build, test the binary if SUITES is 1, pack), the build and pack steps
# under strace, which notes every file that they open or run.
# NAME is how the packages' file names start: PACKAGE_VERSION, the
# package's name and version.
#   bash packaging/make_all_packages.sh SOURCE_DIR PACKAGE_DIR VERSION NAME SOURCE_DATE_EPOCH SUITES BUILD...
set -euo pipefail
source_dir=$1 packages=$2 version=$3 name=$4 suites=$6
# Every build takes the one time of the packages from the environment
# (cmake/source_date_epoch.cmake), and the record names it.
export SOURCE_DATE_EPOCH=$5
shift 6
cd "$source_dir"
# Every build runs in the one time zone and locale, whatever the caller's:
# a tool that reads them (troff reads the zone's file for its date) then
# reads the same files everywhere, and the record names the same packages.
export TZ=UTC0 LC_ALL=C.UTF-8
unset LANGUAGE
# The packages follow from the commit and the packages that the record
# names, not from the caller's compiler, flags, toolchain, launchers or
# install mode, which CMake would take from these variables, nor from the
# archivers' options, nor from what dpkg's tools take from DEB_* and
# DPKG_* (a DEB_HOST_ARCH of another architecture, say). Each build is
# configured afresh, so that nothing comes from a cache that an earlier
# configure with other variables left.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_INSTALL_MODE \
    CMAKE_CXX_COMPILER_LAUNCHER CMAKE_CXX_LINKER_LAUNCHER TAR_OPTIONS GZIP ZIP ZIPOPT
while read -r variable; do
    unset "$variable"
done < <(compgen -e | grep -E '^(DEB|DPKG)_')
# Debian's own python3, where the machine has one, lays out the start-up
# code and runs every other Python script of the builds, not one that comes
# first on the caller's PATH (a pyenv shim, say), so that the record names
# its package: the first of the system's folders of commands (getconf PATH)
# where a Debian package installed a python3 goes first on PATH, and the
# other commands in it before the caller's too.
IFS=: read -ra folders <<<"$(getconf PATH)"
for folder in "${folders[@]}"; do
    if dpkg-query -S "$folder/python3" >/dev/null 2>&1; then
        export PATH=$folder:$PATH
        break
    fi
done
# What the last run made, as its SHA256SUMS lists it, goes first; the
# list itself stays until this run writes its own, so that a run that
# fails leaves it for the next.
if [[ -f $packages/SHA256SUMS ]]; then
    bash tools/package_list.sh "$packages" | (cd "$packages" && xargs -r -d '\n' rm -f --)
fi
traces=$(mktemp -d)
trap 'rm -rf "$traces"' EXIT

# workflow NAME INDEX: the workflow of the preset NAME, built from scratch,
# so that the trace INDEX holds every tool that makes it, whatever an
# earlier build left. Writes what it made to INDEX.made: the package, its
# trace and the source packages of what its program carries, a line each.
workflow() {
    local trace=$traces/$2 output
    cmake --preset "$1" --fresh -DSQUARE_TABLE_PACKAGE_DIR="$packages"
    traced "$trace" cmake --build --preset "$1" --clean-first
    if ((suites)); then
        ctest --preset "$1"
    fi
    output=$(traced "$trace" cmake --build --preset "$1-pack")
    echo "$output"
    # The pack step ends with "built using: SOURCES" and "made PATH".
    printf '%s\n' "$(sed -n 's|^made .*/||p' <<<"$output")" "$trace" "$(sed -n 's/^built using: //p' <<<"$output")" \
        >"$traces/$2.made"
}
# With --seccomp-bpf the kernel stops a traced program only at the calls
# that the trace records, not at every call.
traced() {
    strace -f --seccomp-bpf -qq -z -e trace=execve,open,openat -e signal=none -A -o "$1" "${@:2}"
}

# Two builds at a time: each has folders of its own, and while one links
# or waits on qemu, the other compiles. Each build's output is shown whole
# when it ends; what they made is listed in the order of the builds,
# whatever order they end in. After a failure, no build starts.
builds=("$@") at_once=2 index=() failed=()
# reap: waits for a build to end, and shows its output.
reap() {
    local pid status=0
    wait -n -p pid "${!index[@]}" || status=$?
    cat "$traces/${index[pid]}.log"
    ((status == 0)) || failed+=("${builds[${index[pid]}]}")
    unset "index[pid]"
}
for i in "${!builds[@]}"; do
    while ((${#index[@]} >= at_once)); do reap; done
    ((${#failed[@]} == 0)) || break
    build=${builds[i]} triplet=${builds[i]#*:}
    [[ $triplet != "$build" ]] || triplet=""
    (SQUARE_TABLE_TRIPLET=$triplet workflow "${build%%:*}" "$i") >"$traces/$i.log" 2>&1 &
    index[$!]=$i
done
while ((${#index[@]})); do reap; done
if ((${#failed[@]})); then
    echo "make_all_packages.sh: failed: ${failed[*]}" >&2
    exit 1
fi
made=()
for i in "${!builds[@]}"; do
    mapfile -t -O "${#made[@]}" made <"$traces/$i.made"
done

record=$(bash packaging/buildinfo.sh write "$source_dir" "$packages" "$version" "$name" "${made[@]}")
files=()
for ((i = 0; i < ${#made[@]}; i += 3)); do files+=("${made[i]}"); done
(cd "$packages" && sha256sum -- "${files[@]}" "$record" >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)

# The glibc that a Linux build's program carries is its architecture's own
# libc6-dev, the one that the release's archive serves and updates, where
# that is installed: every file of glibc's that the link took (as the
# linker's map MAP names them) and every header that the compiler read (as
# `ninja -t deps` names them) belongs to ARCHITECTURE's libc6-dev, or to
# its libc6 and linux-libc-dev. None belongs to a cross toolchain's copy,
# such as libc6-dev-arm64-cross and linux-libc-dev-arm64-cross. Without
# ARCHITECTURE's libc6-dev, the build keeps the cross toolchain's copy,
# and the test is skipped.
#   bash tests/glibc.sh PATH/TO/square_table BUILD_DIR MAP ARCHITECTURE
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

build=$2 map=$3 architecture=$4
if ! is_installed "libc6-dev:$architecture"; then
    echo "skipped: libc6-dev:$architecture is not installed, so the program carries the cross toolchain's glibc"
    exit 77
fi
if [[ ! -f $build/build.ninja ]]; then
    echo "skipped: $build is not a Ninja build, whose header dependencies ninja names"
    exit 77
fi

# "PACKAGE[:ARCH], ...: FILE" a line, for the files outside the build: the
# objects and archives of the map, as the one reader of maps gives them,
# and the headers of the build's objects. A header that no package owns
# is passed over.
bash "$(dirname "$0")/../packaging/linked_in.sh" "$map" "$build" >"$tmp/owners"
check "the map names files of packages" 0 "$?"
ninja -C "$build" -t deps | sed -n 's/^ *\(\/.*\)/\1/p' | xargs -r realpath | sort -u >"$tmp/headers"
check_that "the header dependencies name files" test -s "$tmp/headers"
xargs -r -d '\n' dpkg-query -S <"$tmp/headers" >>"$tmp/owners" 2>/dev/null

# The files of glibc and of the Linux headers: those of any copy of
# libc6-dev, libc6 or linux-libc-dev. Each must be ARCHITECTURE's own, or
# the archive's one copy for every architecture (Debian 13's
# linux-libc-dev).
glibc_packages='^(libc6-dev|libc6|linux-libc-dev)([:-]|$)'
ours="^(libc6-dev|libc6|linux-libc-dev)(:$architecture)?\$"
glibc_files=0
while IFS= read -r line; do
    file=${line##*: } owners=${line%: *}
    IFS=', ' read -r -a packages <<<"$owners"
    theirs=() own=0
    for package in "${packages[@]}"; do
        [[ $package =~ $glibc_packages ]] || continue
        if [[ $package =~ $ours ]]; then own=1; else theirs+=("$package"); fi
    done
    if ((own)); then
        glibc_files=$((glibc_files + 1))
    elif ((${#theirs[@]})); then
        fail "$file is of ${theirs[*]}, not of $architecture's own libc6-dev, libc6 or linux-libc-dev"
    fi
done <"$tmp/owners"
# Its start file and its headers: at least crti.o, which every link takes,
# and stdio.h.
for name in crti.o stdio.h; do
    check_that "libc6-dev:$architecture has the build's $name" \
        grep -qE "(^|, )libc6-dev:$architecture(,|:) .*/$name\$" "$tmp/owners"
done
echo "files of libc6-dev:$architecture and its kin: $glibc_files"

finish

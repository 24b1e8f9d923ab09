#!/bin/bash
# The record of the environment that built the packages, in the manner of
# Debian's .buildinfo, and the check of a machine against such a record.
#
#   bash packaging/buildinfo.sh write SOURCE_DIR PACKAGES_DIR VERSION NAME [PACKAGE TRACE BUILT_USING]...
# writes PACKAGES_DIR/NAME_ARCH.buildinfo (NAME: PACKAGE_VERSION, the
# package's name and version): the commit, SOURCE_DATE_EPOCH, the checksum
# of each PACKAGE (a file name in PACKAGES_DIR), the exact version of
# every Debian package that a build opened or ran a file of, and, for each
# PACKAGE, the Debian packages that went into it, from TRACE, the strace
# log of the files that its build opened or ran, and BUILT_USING, the
# source packages of the code that its program carries, as Debian's
# Static-Built-Using names them. A package of another architecture than
# the machine's is named with it (libc6:arm64). Prints the record's file
# name.
#
#   bash packaging/buildinfo.sh check RECORD
# says "same" if this machine has every Debian package of RECORD at the
# version recorded, so that it builds the same bytes from the same commit,
# and otherwise names each one that differs; exit status 0 or 1.
set -euo pipefail
# shellcheck source=english.sh
source "$(dirname "$0")/english.sh"
# The machine's architecture: a package of its own is named without it.
machine=$(dpkg --print-architecture)

# debian_packages TRACE: the Debian packages, one a line, that own a file
# that the traced build opened or ran, or a link on the way to it: the
# package of /usr/bin/ld.lld, a link, and that of the linker it leads to.
# Left out: what the caller's environment brings into every process and no
# byte of a package depends on, that is the libraries in LD_PRELOAD
# (faketime's, say) and the locales and message catalogs. Debian 12 lists
# some files under /lib or /bin, and Debian 13 under /usr/lib or /usr/bin,
# which are the same folders: each path is asked for by both names.
debian_packages() {
    sed -nE 's/^[0-9]+ +(execve\(|open\(|openat\(AT_FDCWD, )"(\/[^"]+)".*/\2/p' "$1" | sort -u |
        grep -vE '^/usr/(share|lib)/locale/' |
        while read -r path; do
            if [[ ! -f $path ]] || preloaded "$path"; then
                continue
            fi
            links_to "$path"
        done | sort -u |
        while read -r path; do
            echo "$path"
            case $path in
            /usr/bin/* | /usr/sbin/* | /usr/lib/* | /usr/lib64/*) echo "${path#/usr}" ;;
            /bin/* | /sbin/* | /lib/* | /lib64/*) echo "/usr$path" ;;
            esac
        done | { xargs -r dpkg-query -S 2>/dev/null || true; } | sed -n '/^diversion /d; s/: \/.*//p' | tr ',' '\n' |
        sed 's/^ *//' | sort -u
}

# links_to PATH: PATH, and each link that it leads through, to the file
# itself, a path a line.
links_to() {
    local path=$1 target
    echo "$path"
    while [[ -L $path ]]; do
        target=$(readlink "$path")
        [[ $target == /* ]] || target=$(dirname "$path")/$target
        path=$(realpath -s "$target")
        echo "$path"
    done
}

# preloaded PATH: PATH is a library that LD_PRELOAD names. Its entries may
# hold the loader's tokens, as faketime's /usr/$LIB/faketime/... does, or
# be bare names; a token or a missing folder stands for any folder.
mapfile -t preload_patterns < <(tr -s ' :' '\n' <<<"${LD_PRELOAD:-}" | grep . |
    sed -E 's/\$\{?(LIB|PLATFORM|ORIGIN)\}?/*/g; /\//!s/^/*\//')
preloaded() {
    local pattern
    for pattern in "${preload_patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as one
        [[ $1 == $pattern ]] && return
    done
    return 1
}

write() {
    local source_dir=$1 packages=$2 version=$3 name=$4
    shift 4
    local commit="none (not a git checkout)"
    if git -C "$source_dir" rev-parse -q --verify HEAD >/dev/null 2>&1; then
        commit=$(git -C "$source_dir" rev-parse HEAD)
        [[ -z $(git -C "$source_dir" status --porcelain --untracked-files=no) ]] ||
            commit+=" with uncommitted changes"
    fi
    local used=() record
    record=$packages/${name}_$machine.buildinfo
    {
        echo "Format: 1.0"
        echo "Source: ${name%_"$version"}"
        echo "Version: $version"
        echo "Commit: $commit"
        echo "Source-Date-Epoch: ${SOURCE_DATE_EPOCH:?}"
        echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
        echo "Build-Architecture: $machine"
        echo "Checksums-Sha256:"
        local made=("$@") file
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            (cd "$packages" && echo " $(sha256sum <"${made[file]}" | cut -d' ' -f1) $(stat -c %s "${made[file]}") ${made[file]}")
        done
        echo "Package-Inputs:"
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            mapfile -t used < <(debian_packages "${made[file + 1]}" | sed "s/:$machine\$//")
            echo " ${made[file]}: ${used[*]}"
        done
        echo "Static-Built-Using:"
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            echo " ${made[file]}: ${made[file + 2]}"
        done
        echo "Installed-Build-Depends:"
        local trace
        # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
        for ((trace = 1; trace < ${#made[@]}; trace += 3)); do debian_packages "${made[trace]}"; done | sort -u |
            xargs -r dpkg-query -W -f='${binary:Package} (= ${Version})\n' |
            sed "s/:$machine (/ (/" | sort -u | sed 's/^/ /; $!s/$/,/'
    } >"$record.new"
    mv "$record.new" "$record"
    echo "${record##*/}"
}

check() {
    local record=$1 differ=0 package version here
    while read -r package version; do
        # Not installed here is an answer too, not an error. A name without
        # an architecture is the machine's package, or one for all.
        here=$(dpkg-query -W -f='${Architecture} ${Version}\n' "$package" 2>/dev/null |
            awk -v name="$package" -v machine="$machine" \
                'name ~ /:/ || $1 == machine || $1 == "all" {print $2; exit}') || true
        if [[ $here != "$version" ]]; then
            echo "differs: $package ${version} in the record, ${here:-not installed} here"
            differ=1
        fi
    done < <(sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \([^ ]*\) (= \([^)]*\)),\?$/\1 \2/p' "$record")
    local arch
    arch=$(sed -n 's/^Build-Architecture: //p' "$record")
    if [[ $arch != "$machine" ]]; then
        echo "differs: the architecture, $arch in the record, $machine here"
        differ=1
    fi
    if ((differ)); then
        return 1
    fi
    echo same
}

"$@"

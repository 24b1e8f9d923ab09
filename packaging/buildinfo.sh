#!/bin/bash
# The record of the environment that built the packages, in the manner of
# Debian's .buildinfo, and the check of a machine against such a record.
#
#   bash packaging/buildinfo.sh write SOURCE_DIR PACKAGES_DIR VERSION NAME [PACKAGE TRACE BUILT_USING]...
# writes PACKAGES_DIR/NAME_ARCH.buildinfo (NAME: PACKAGE_VERSION, the
# package's name and version): the commit, SOURCE_DATE_EPOCH, the checksum
# of each PACKAGE (a file name in PACKAGES_DIR), the exact version of
# every Debian package that a build opened or ran a file of, the checksum
# of every program or library outside Debian's packages that it ran or
# loaded, and, for each PACKAGE, the Debian packages and those other files
# that went into it, from TRACE, the strace log of the files that its
# build opened or ran, and BUILT_USING, the source packages of the code
# that its program carries, as Debian's Static-Built-Using names them. A
# package of another architecture than the machine's is named with it
# (libc6:arm64). Prints the record's file name.
#
#   bash packaging/buildinfo.sh check RECORD
# says "same" if this machine has every Debian package of RECORD at the
# version recorded and every other file of it with its checksum, so that
# it builds the same bytes from the same commit, and otherwise names each
# one that differs; exit status 0 or 1.
set -euo pipefail
# shellcheck source=english.sh
source "$(dirname "$0")/english.sh"
# The machine's architecture: a package of its own is named without it.
machine=$(dpkg --print-architecture)

# inputs TRACE OUT: what the build traced in TRACE took from this machine.
# OUT.debian: the Debian packages, one a line, that own a file that it
# opened or ran, or a link on the way to it: the package of /usr/bin/ld.lld,
# a link, and that of the linker it leads to. OUT.other: the path of each
# program or library outside Debian's packages that it ran or loaded,
# a line each (encoded), which write names with its checksum alone: asking
# a program of unknown kind for its version would run it, and its answer
# need not be the same each time.
# A file outside Debian counts as a program or library if the build ran it
# (execve), if it starts as an ELF file, a static library (an ar archive)
# or a script (#!) does, or if its name is that of a module that an
# interpreter reads (.py, .pyc, .pl, .pm, .sh, .bash); any other file is
# data (/etc/ld.so.cache, /etc/passwd, a .pth file of Python's paths).
# Python's compiled module D/__pycache__/M.TAG.pyc is the package's that
# owns D/M.py, which it is compiled from.
# Left out, as no byte of a package depends on them: what the caller's
# environment brings into every process, that is the libraries in
# LD_PRELOAD (faketime's, say) and the locales and message catalogs; the
# kernel's files (/proc, /sys, /dev); and the build's own folders
# (the_builds_own), as well as a file that is gone by now, which the build
# made and removed (a compiler's temporary file).
# Debian 12 lists some files under /lib or /bin, and Debian 13 under
# /usr/lib or /usr/bin, which are the same folders: each path is asked for
# by both names.
inputs() {
    local trace=$1 out=$2 raw path i name answers
    local -A ran=() owned=()
    local raws=() paths=() lexical=() reals=() own=() names=() chain=()
    while IFS= read -r raw; do ran[$raw]=1; done < <(sed -nE 's/^[0-9]+ +execve\("(\/[^"]+)".*/\1/p' "$trace")
    # strace writes a path as C does a string: printf's %b reads it back.
    while IFS= read -r raw; do
        printf -v path '%b' "$raw"
        case $path in
        /proc/* | /sys/* | /dev/* | /usr/share/locale/* | /usr/lib/locale/*) continue ;;
        esac
        if [[ -f $path ]] && ! preloaded "$path"; then
            raws+=("$raw") paths+=("$path")
        fi
    done < <(sed -nE 's/^[0-9]+ +(execve\(|open\(|openat\(AT_FDCWD, )"(\/[^"]+)".*/\2/p' "$trace" | sort -u)
    # A script that the build ran names its interpreter on its #! line,
    # which the kernel starts with no call that the trace records: it ran
    # too.
    local interpreter line
    for i in "${!paths[@]}"; do
        [[ -n ${ran[${raws[i]}]-} ]] || continue
        line=""
        IFS= read -r line <"${paths[i]}" || true
        [[ $line == '#!'* ]] || continue
        read -r interpreter _ <<<"${line#??}"
        if [[ $interpreter == /* && -f $interpreter && -z ${ran[$interpreter]-} ]]; then
            ran[$interpreter]=1 raws+=("$interpreter") paths+=("$interpreter")
        fi
    done
    # Each path as the build named it, its ".." resolved (lexical), and
    # the file itself, every link resolved (reals).
    if ((${#paths[@]})); then
        mapfile -d '' lexical < <(printf '%s\0' "${paths[@]}" | xargs -0 realpath -msz --)
        mapfile -d '' reals < <(printf '%s\0' "${paths[@]}" | xargs -0 realpath -mz --)
    fi
    for i in "${!paths[@]}"; do
        the_builds_own "${reals[i]}" && continue
        links_to "${lexical[i]}"
        own[i]=${chain[-1]}$'\n'${reals[i]}
        if [[ ${reals[i]} == */__pycache__/*.pyc ]]; then
            name=${reals[i]##*/}
            own[i]+=$'\n'${reals[i]%/__pycache__/*}/${name%%.*}.py
        fi
        names+=("${chain[@]}" "${own[i]}")
    done
    answers=$(printf '%s\n' "${names[@]}" | sort -u | aliased | xargs -r -d '\n' dpkg-query -S 2>/dev/null) || true
    sed -n '/^diversion /d; s/: \/.*//p' <<<"$answers" | tr ',' '\n' | sed 's/^ *//' | sort -u >"$out.debian"
    while IFS= read -r name; do
        owned[$name]=1
    done < <(sed -n '/^diversion /d; s|^[^/]*: /|/|p' <<<"$answers" | aliased)
    for i in "${!own[@]}"; do
        while IFS= read -r name; do
            [[ -z ${owned[$name]-} ]] || continue 2
        done <<<"${own[i]}"
        if is_code "${ran[${raws[i]}]-}" "${reals[i]}"; then
            encoded "${reals[i]}"
        fi
    done | sort -u >"$out.other"
}

# the_builds_own PATH: PATH is in one of the build's own folders, which
# write sets: the source (which holds the builds), the packages, the
# traces, the temporary folder, and dpkg's database.
build_folders=()
the_builds_own() {
    local folder
    for folder in "${build_folders[@]}"; do
        [[ $1 != "$folder"/* ]] || return 0
    done
    return 1
}

# aliased: each path of the input, and its other name where Debian 12 and
# 13 differ (/lib against /usr/lib, /lib32 against /usr/lib32, /bin
# against /usr/bin).
aliased() {
    local path
    while IFS= read -r path; do
        echo "$path"
        case $path in
        /usr/bin/* | /usr/sbin/* | /usr/lib*/*) echo "${path#/usr}" ;;
        /bin/* | /sbin/* | /lib*/*) echo "/usr$path" ;;
        esac
    done
}

# is_code RAN PATH: PATH, which the build ran if RAN is not empty, is a
# program or library (see inputs).
is_code() {
    local start=""
    [[ -z $1 ]] || return 0
    case $2 in
    *.py | *.pyc | *.pl | *.pm | *.sh | *.bash) return 0 ;;
    esac
    IFS= read -r -n 7 start <"$2" || true
    [[ $start == $'\x7fELF'* || $start == '#!'* || $start == '!<arch>' ]]
}

# encoded PATH: PATH as one word, with a backslash, blank or line feed in
# it written as printf's %b reads it back.
encoded() {
    local path=${1//\\/\\134}
    path=${path// /\\040}
    path=${path//$'\t'/\\011}
    echo "${path//$'\n'/\\012}"
}

# links_to PATH: sets chain to PATH and each link that it leads through,
# to the file itself.
links_to() {
    local path=$1 target
    chain=("$path")
    while [[ -L $path ]]; do
        target=$(readlink "$path")
        [[ $target == /* ]] || target=$(dirname "$path")/$target
        path=$(realpath -s "$target")
        chain+=("$path")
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
    local used=() record made=("$@") file folders
    record=$packages/${name}_$machine.buildinfo
    # The build's own folders: the traces' too, and dpkg's database, the
    # folder of dpkg's info/.
    folders=("$source_dir" "$packages" "${TMPDIR:-/tmp}" "$(dpkg-query -L dpkg | sed -n 's|/info$||p')")
    for ((file = 1; file < ${#made[@]}; file += 3)); do folders+=("$(dirname "${made[file]}")"); done
    mapfile -t build_folders < <(realpath -m -- "${folders[@]}")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for ((file = 1; file < ${#made[@]}; file += 3)); do inputs "${made[file]}" "$work/$file"; done
    {
        echo "Format: 1.1"
        echo "Source: ${name%_"$version"}"
        echo "Version: $version"
        echo "Commit: $commit"
        echo "Source-Date-Epoch: ${SOURCE_DATE_EPOCH:?}"
        echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
        echo "Build-Architecture: $machine"
        echo "Checksums-Sha256:"
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            (cd "$packages" && echo " $(sha256sum <"${made[file]}" | cut -d' ' -f1) $(stat -c %s "${made[file]}") ${made[file]}")
        done
        echo "Package-Inputs:"
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            mapfile -t used < <(sed "s/:$machine\$//" "$work/$((file + 1)).debian" "$work/$((file + 1)).other")
            echo " ${made[file]}: ${used[*]}"
        done
        echo "Static-Built-Using:"
        for ((file = 0; file < ${#made[@]}; file += 3)); do
            echo " ${made[file]}: ${made[file + 2]}"
        done
        echo "Installed-Build-Depends:"
        # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
        sort -u "$work"/*.debian | xargs -r dpkg-query -W -f='${binary:Package} (= ${Version})\n' |
            sed "s/:$machine (/ (/" | sort -u | sed 's/^/ /; $!s/$/,/'
        echo "Non-Debian-Build-Inputs:"
        local path sum
        sort -u "$work"/*.other | while IFS= read -r path; do
            printf -v file '%b' "$path"
            sum=$(sha256sum <"$file")
            echo " ${sum%% *} $path"
        done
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
                '!found && (name ~ /:/ || $1 == machine || $1 == "all") {print $2; found = 1}') || true
        if [[ $here != "$version" ]]; then
            echo "differs: $package ${version} in the record, ${here:-not installed} here"
            differ=1
        fi
    done < <(sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \([^ ]*\) (= \([^)]*\)),\?$/\1 \2/p' "$record")
    local hash path file
    while read -r hash path; do
        printf -v file '%b' "$path"
        here=""
        if [[ -f $file ]]; then
            here=$(sha256sum <"$file" | cut -d' ' -f1)
        fi
        if [[ $here != "$hash" ]]; then
            echo "differs: $path $hash in the record, ${here:-not} here"
            differ=1
        fi
    done < <(sed -n '/^Non-Debian-Build-Inputs:/,/^[^ ]/s/^ \([0-9a-f]\{64\} .*\)/\1/p' "$record")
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

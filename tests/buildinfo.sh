# The record of the build (packaging/buildinfo.sh) of a made-up trace:
# each file that the traced build ran or opened is named by the Debian
# package that owns it or, outside Debian, if it is a program or library,
# by its path and checksum; data and the files of the build's own folders
# are left out. `check` names each such file that is gone or has changed.
#   bash tests/buildinfo.sh PACKAGE_DIR SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
files=$tmp/files
mkdir -p "$files" "$tmp/traces" "$tmp/packages" "$tmp/source" "$tmp/temporary"
# A script, and a program that the kernel runs through binfmt_misc (a
# Windows one, under wine).
printf '#!/bin/sh\n' >"$files/tool"
printf 'MZ\n' >"$files/a tool"
chmod +x "$files/tool" "$files/a tool"
for folder in "$files" "$tmp/source" "$tmp/temporary"; do cp "$(type -P true)" "$folder/true"; done
echo 'import os' >"$files/module.py"
echo 'some data' >"$files/data"
echo 'a package' >"$tmp/packages/fixture.tar.gz"
debian=$(realpath "$(type -P dpkg-query)")
owner=$(dpkg-query -S "$debian" | cut -d: -f1)

# What the build did with each file, and how the record names it: by its
# path and checksum (file), by its package (package), or not at all.
cases=(
    "openat|$files/tool|file"
    "execve|$files/a tool|file"
    "openat|$files/true|file"
    "openat|$files/module.py|file"
    "openat|$files/data|"
    "openat|$debian|package"
    "openat|$files/gone|"
    "openat|$tmp/source/true|"
    "openat|$tmp/temporary/true|"
    "openat|/proc/self/exe|"
)
named=() sums=()
for entry in "${cases[@]}"; do
    IFS='|' read -r call path how <<<"$entry"
    case $call in
    execve) echo "100 execve(\"$path\", [\"x\"], 0x7ffd /* 1 var */) = 0" ;;
    *) echo "100 openat(AT_FDCWD, \"$path\", O_RDONLY|O_CLOEXEC) = 3" ;;
    esac
    if [[ $how == file ]]; then
        named+=("${path// /\\040}")
        sums+=(" $(sha256sum <"$path" | cut -d' ' -f1) ${path// /\\040}")
    fi
done >"$tmp/traces/trace"

# The build's temporary folder is TMPDIR, here one of the test's own.
record=$tmp/packages/$(TMPDIR=$tmp/temporary SOURCE_DATE_EPOCH=1 bash "$source_dir/packaging/buildinfo.sh" \
    write "$tmp/source" "$tmp/packages" 1.0 fixture_1.0 fixture.tar.gz "$tmp/traces/trace" "")
# field NAME: the lines of the record's field NAME.
field() { sed -n "/^$1:/,/^[^ ]/{/^ /p}" "$record"; }
mapfile -t named < <(printf '%s\n' "${named[@]}" | LC_ALL=C sort)
check "record: the package's inputs" " fixture.tar.gz: $owner ${named[*]}" "$(field Package-Inputs)"
# shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
check "record: the Debian package" " $owner (= $(dpkg-query -W -f='${Version}' "$owner"))" "$(field Installed-Build-Depends)"
check "record: the files outside Debian" "$(printf '%s\n' "${sums[@]}" | LC_ALL=C sort -k2)" "$(field Non-Debian-Build-Inputs)"

# checked: what check says of the record, and its exit status.
checked() { bash "$source_dir/packaging/buildinfo.sh" check "$record"; echo "status $?"; }
check "check: the same files" "same
status 0" "$(checked)"
old_tool=$(sha256sum <"$files/a tool" | cut -d' ' -f1)
old_true=$(sha256sum <"$files/true" | cut -d' ' -f1)
echo 'exit 0' >>"$files/a tool"
rm "$files/true"
check "check: a file changed, and one gone" \
    "differs: $files/a\\040tool $old_tool in the record, $(sha256sum <"$files/a tool" | cut -d' ' -f1) here
differs: $files/true $old_true in the record, not here
status 1" "$(checked)"

finish

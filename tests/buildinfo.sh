# The record of the build (packaging/buildinfo.sh) of a made-up trace:
# each file that the traced build ran or opened is named by the Debian
# package that owns it or, outside Debian, if it is a program or library,
# by its path and checksum; data and the files of the build's own folders
# are left out. `check` names each such file that is gone or has changed.
#   bash tests/buildinfo.sh PACKAGE_DIR SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
# The record names each file by the path that every link resolved leads
# to, and writes a blank, tab, line feed or backslash in it as printf's %b
# reads it back: so is each path expected here, whatever TMPDIR holds.
files=$(realpath "$tmp")/files
encoded() {
    local path=${1//\\/\\134}
    path=${path// /\\040}
    path=${path//$'\t'/\\011}
    echo "${path//$'\n'/\\012}"
}
mkdir -p "$files" "$tmp/traces" "$tmp/packages" "$tmp/source" "$tmp/temporary"
# A script, a program that the kernel runs through binfmt_misc (a Windows
# one, under wine), and a script run by an interpreter that nothing else
# opens or runs, which the kernel starts with no call that strace sees.
printf '#!/bin/sh\n' >"$files/tool"
printf 'MZ\n' >"$files/a tool"
printf '#!%s -e\n' "$files/interpreter" >"$files/script"
chmod +x "$files/tool" "$files/a tool" "$files/script"
for folder in "$files" "$tmp/source" "$tmp/temporary"; do cp "$(type -P true)" "$folder/true"; done
cp "$(type -P true)" "$files/interpreter"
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
    "execve|$files/script|file"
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
        named+=("$(encoded "$path")")
    fi
done >"$tmp/traces/trace"
# A #! line ends the interpreter's path at a blank.
if [[ $files == *[[:blank:]]* ]]; then
    skip "a script's interpreter" "the test's folder has a blank in its path"
else
    named+=("$(encoded "$files/interpreter")")
fi
for path in "${named[@]}"; do
    printf -v file '%b' "$path"
    sums+=(" $(sha256sum <"$file" | cut -d' ' -f1) $path")
done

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
    "differs: $(encoded "$files/a tool") $old_tool in the record, $(sha256sum <"$files/a tool" | cut -d' ' -f1) here
differs: $(encoded "$files/true") $old_true in the record, not here
status 1" "$(checked)"

finish

# Helpers for the black-box tests. CTest runs each test as
#   bash tests/NAME.sh PATH/TO/square_table
# (the tests of the packages pass the folder of the packages instead).
# A test script runs the binary, makes its checks, and ends with `finish`,
# which fails the test if any check failed.

set -u
# Under env -i, the commands that the tests run, and that they hand to
# other tools, come from the system's folders of commands.
export PATH=${PATH:-$(getconf PATH)}

bin=$1
# The tests of a cross build run the binary under the emulator that CMake
# names, such as qemu-ARCH; EMULATOR is that command, a word a line, or
# empty.
emulator=()
if [[ -n ${EMULATOR:-} ]]; then
    mapfile -t emulator <<<"$EMULATOR"
fi
# The system that the binary is built for, as CMake names it: Linux or
# Windows.
# shellcheck disable=SC2034 # used by the scripts that source this file
system=${SYSTEM:-Linux}
# shellcheck disable=SC2034 # used by the scripts that source this file
program=("${emulator[@]}" "$bin")
golden=$(dirname "${BASH_SOURCE[0]}")/table.golden
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# run CMD... : runs CMD with stdout and stderr captured in $tmp/out and
# $tmp/err, and its exit status in $status. Standard input is /dev/null
# unless the caller redirects it.
run() {
    "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
}

# is_installed PACKAGE: dpkg has PACKAGE, such as libc6:armhf, installed.
is_installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]; }

pass() { echo "ok: $1"; }

# skip WHAT WHY: a case that cannot apply to this build.
skip() { echo "skipped: $1: $2"; }

fail() {
    echo "FAIL: $1" >&2
    failed=1
}

# check WHAT EXPECTED ACTUAL
check() {
    if [[ $2 == "$3" ]]; then
        pass "$1"
    else
        fail "$1: expected [$2], got [$3]"
    fi
}

# check_that WHAT COMMAND...: COMMAND succeeds.
check_that() {
    if "${@:2}"; then
        pass "$1"
    else
        fail "$1"
    fi
}

# check_file WHAT EXPECTED_FILE ACTUAL_FILE: the same bytes.
check_file() {
    if cmp -s "$2" "$3"; then
        pass "$1"
    else
        fail "$1: $3 differs from $2"
        diff "$2" "$3" | head -n 10 >&2
    fi
}

# check_run WHAT STATUS STDERR_LINE: the exit status of the last `run`, and
# its standard error: exactly STDERR_LINE and a line feed, or empty if
# STDERR_LINE is empty.
check_run() {
    check "$1: exit status" "$2" "$status"
    if [[ -n $3 ]]; then
        printf '%s\n' "$3" >"$tmp/expected_err"
    else
        : >"$tmp/expected_err"
    fi
    check_file "$1: standard error" "$tmp/expected_err" "$tmp/err"
}

# check_table WHAT: the last `run` printed the whole table, wrote nothing to
# standard error and exited 0.
check_table() {
    check_run "$1" 0 ""
    check_file "$1: standard output" "$golden" "$tmp/out"
}

# check_man_page WHAT PAGE: man renders PAGE (plain or gzipped) with exit
# status 0 and no warning. The text is left in $tmp/rendered. man-db's
# seccomp sandbox is off: it would stop a preloaded library such as
# faketime in the formatters.
check_man_page() {
    LC_ALL=C.UTF-8 MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man --warnings -l "$2" >"$tmp/rendered" 2>"$tmp/warnings"
    check "$1: man exit status" 0 "$?"
    check "$1: man warnings" "" "$(cat "$tmp/warnings")"
}

# The sections of the manual page, as rendered.
manual_sections=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT EXAMPLES)

# check_windows_manual WHAT FILE: FILE is the manual as text for Windows:
# every line ends in CR LF, and every section is there.
check_windows_manual() {
    check "$1: CR LF line ends" "" "$(grep -v $'\r$' "$2")"
    local section
    for section in "${manual_sections[@]}"; do
        check_that "$1: section $section" grep -q "^$section"$'\r$' "$2"
    done
}

# crlf FILE: FILE with each line ended in CR LF, as the Windows package has
# its text files.
crlf() { sed 's/$/\r/' "$1"; }

# The first N lines of the table, as the program should have left them.
first_lines() { head -n "$1" "$golden"; }

finish() {
    if ((failed)); then
        exit 1
    fi
    exit 0
}

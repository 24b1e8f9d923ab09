# A failed write ends the program: one line on standard error naming the
# error, exit status 1, no further write, and every line written before the
# failure left exactly as it was. A reader that goes away is not an error
# unless SIGPIPE is ignored. Windows has no SIGPIPE: there, a reader that
# goes away ends the program quietly with status 141, as SIGPIPE does on
# Linux.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# The leak checker of a sanitizer build cannot run under ptrace.
export ASAN_OPTIONS=detect_leaks=0

"${program[@]}" >/dev/full 2>"$tmp/err" </dev/null
status=$?
check_run "full device" 1 "square_table: write error: No space left on device"

# A preloaded library, such as faketime's, may open a file at start, which
# would then take the free descriptor 1.
env -u LD_PRELOAD "${program[@]}" >&- 2>"$tmp/err" </dev/null
status=$?
check_run "standard output closed" 1 "square_table: write error: Bad file descriptor"

# strace makes write number N to standard output fail: in the middle of the
# table, on its first line and on its last. It counts only the writes to
# the output file, not those a sanitizer runtime makes to its own files.
# On Windows, the C runtime knows fewer causes (under wine, EIO and EFBIG
# reach it as EINVAL), and a broken pipe means that the reader has gone,
# which ends the program quietly with status 141.
# write N|error|Linux: status and message|Windows: status and message
injected_failures=(
    "40|ENOSPC|1|No space left on device|1|No space left on device"
    "1|EIO|1|Input/output error|1|Invalid argument"
    "2|EFBIG|1|File too large|1|Invalid argument"
    "100|EPIPE|1|Broken pipe|141|"
)
for failure in "${injected_failures[@]}"; do
    IFS='|' read -r n error linux_status linux_text windows_status windows_text <<<"$failure"
    if [[ $system == Windows ]]; then
        expected_status=$windows_status text=$windows_text
    else
        expected_status=$linux_status text=$linux_text
    fi
    what="write $n fails with $error"
    run strace -o "$tmp/trace" -qq -P "$tmp/out" -e trace=write -e signal=none \
        -e inject=write:error="$error":when="$n" "${program[@]}" </dev/null
    check_run "$what" "$expected_status" "${text:+square_table: write error: $text}"
    check_file "$what: the lines before it" <(first_lines $((n - 1))) "$tmp/out"
    check "$what: no write after the failed one" "$n" "$(grep -c '^write(' "$tmp/trace")"
done

# A pipe whose reader has already gone.
exec {gone}> >(:)
wait $!

if [[ $system == Windows ]]; then
    skip "reader gone, SIGPIPE ignored" "Windows has no SIGPIPE to ignore"
else
    env --ignore-signal=PIPE "${program[@]}" 1>&"$gone" 2>"$tmp/err" </dev/null
    status=$?
    check_run "reader gone, SIGPIPE ignored" 1 "square_table: write error: Broken pipe"
fi

env --default-signal=PIPE "${program[@]}" 1>&"$gone" 2>"$tmp/err" </dev/null
status=$?
check_run "reader gone, SIGPIPE default" $((128 + 13)) ""
exec {gone}>&-

# A reader that leaves after the first line: the program ends quietly,
# killed by SIGPIPE or done before the reader left. The pipe holds the
# whole table, so the program never waits for the reader.
env --default-signal=PIPE "${program[@]}" 2>"$tmp/err" </dev/null | head -n 1 >"$tmp/out"
status=${PIPESTATUS[0]}
if [[ $status == 0 || $status == $((128 + 13)) ]]; then
    check_run "head -n 1" "$status" ""
else
    fail "head -n 1: exit status $status, expected 0 or SIGPIPE"
fi
check_file "head -n 1: the first line" <(first_lines 1) "$tmp/out"

finish

# A failed write ends the program: one line on standard error naming the
# error, exit status 1, no further write, and every line written before the
# failure left exactly as it was. A reader that goes away is not an error
# unless SIGPIPE is ignored.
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
injected_failures=(
    "40 ENOSPC No space left on device"
    "1 EIO Input/output error"
    "2 EFBIG File too large"
    "100 EPIPE Broken pipe"
)
for failure in "${injected_failures[@]}"; do
    read -r n error text <<<"$failure"
    what="write $n fails with $error"
    run strace -o "$tmp/trace" -qq -P "$tmp/out" -e trace=write -e signal=none \
        -e inject=write:error="$error":when="$n" "${program[@]}" </dev/null
    check_run "$what" 1 "square_table: write error: $text"
    check_file "$what: the lines before it" <(first_lines $((n - 1))) "$tmp/out"
    check "$what: no write after the failed one" "$n" \
        "$(grep -c '^write(1,' "$tmp/trace")"
done

# A pipe whose reader has already gone.
exec {gone}> >(:)
wait $!

env --ignore-signal=PIPE "${program[@]}" 1>&"$gone" 2>"$tmp/err" </dev/null
status=$?
check_run "reader gone, SIGPIPE ignored" 1 "square_table: write error: Broken pipe"

env --default-signal=PIPE "${program[@]}" 1>&"$gone" 2>"$tmp/err" </dev/null
status=$?
check_run "reader gone, SIGPIPE default" $((128 + 13)) ""
exec {gone}>&-

# A reader that leaves after the first line: the program ends quietly,
# killed by SIGPIPE or done before the reader left.
timeout 10 env --default-signal=PIPE "${program[@]}" 2>"$tmp/err" </dev/null | head -n 1 >"$tmp/out"
status=${PIPESTATUS[0]}
if [[ $status == 0 || $status == $((128 + 13)) ]]; then
    check_run "head -n 1" "$status" ""
else
    fail "head -n 1: exit status $status, expected 0 or SIGPIPE"
fi
check_file "head -n 1: the first line" <(first_lines 1) "$tmp/out"

finish

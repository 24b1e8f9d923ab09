# Each line reaches standard output by itself, as soon as it is complete:
# strace sees 100 writes of 26 bytes to it, one line each, in order, whether
# standard output is a file or a pipe. (Under wine, the descriptor that
# writes to it is not 1, so the traces leave the descriptor out.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# The leak checker of a sanitizer build cannot run under ptrace.
export ASAN_OPTIONS=detect_leaks=0

while IFS= read -r line; do
    printf 'write("%s\\n", 26) = 26\n' "$line"
done <"$golden" >"$tmp/expected_trace"

# trace_writes_to PATH: runs the program with its standard output on PATH
# and logs the writes to PATH (not those a sanitizer runtime makes to its
# own files) in $tmp/trace.
# shellcheck disable=SC2094 # strace -P only names the file; it never reads it
trace_writes_to() {
    strace -o "$tmp/traced" -qq -P "$1" -e trace=write -e signal=none -s 64 \
        "${program[@]}" >"$1" </dev/null
    sed -E 's/^write\([0-9]+, /write(/' "$tmp/traced" >"$tmp/trace"
}

trace_writes_to "$tmp/out"
check_file "to a file: the writes" "$tmp/expected_trace" "$tmp/trace"
check_file "to a file: the output" "$golden" "$tmp/out"

mkfifo "$tmp/pipe"
cat "$tmp/pipe" >"$tmp/out" &
trace_writes_to "$tmp/pipe"
wait $!
check_file "to a pipe: the writes" "$tmp/expected_trace" "$tmp/trace"
check_file "to a pipe: the output" "$golden" "$tmp/out"

finish

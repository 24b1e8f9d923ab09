# src/startup.order fits the program: every name in it is one that the
# program defines, and every function that a run executes, at each x86-64
# level of bench/levels.sh (v4 only on a CPU with AVX-512), is in it. It
# times nothing. It fails only where the build uses the glibc and g++ that
# the order was made for (its first line); with others it says how far off
# the order is, and passes.
#   bash tests/startup_order.sh PATH/TO/square_table SOURCE_DIR COMPILER_VERSION
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
order=$source_dir/src/startup.order
made_for=$(sed -n '1s/^# made for: //p' "$order")
built_with="glibc $(getconf GNU_LIBC_VERSION | cut -d' ' -f2), g++ $3"

# The program as the release build makes it, with its symbols.
cmake --preset release -S "$source_dir" -B "$tmp/build" -DCMAKE_EXE_LINKER_FLAGS= -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tmp/build" >/dev/null
unstripped=$tmp/build/square_table
nm --defined-only "$unstripped" | awk '{print $3}' | sort -u >"$tmp/defined"
grep -v '^#' "$order" | sort -u >"$tmp/ordered"

# stale WHAT FILE: FILE lists what is stale in the order, a name a line.
stale=()
note_stale() {
    stale+=("$1|$(grep -c . "$2")|$(head -n 5 "$2" | xargs)")
}
comm -23 "$tmp/ordered" "$tmp/defined" >"$tmp/undefined"
note_stale "names that the program does not define" "$tmp/undefined"
# shellcheck source=../bench/levels.sh
source "$source_dir/bench/levels.sh"
for level in "${levels[@]}"; do
    if ! level_runs_here "$level"; then
        skip "$level" "this CPU has no AVX-512"
        continue
    fi
    at_level "$level" OUT="$tmp/executed" gdb -q -batch -x "$source_dir/bench/executed.py" "$unstripped" \
        >/dev/null 2>&1
    # A function is in the order if any of its names is.
    while read -r names; do
        grep -qxF -f <(tr ' ' '\n' <<<"$names") "$tmp/ordered" || echo "${names%% *}"
    done <"$tmp/executed" >"$tmp/missing.$level"
    check "$level: gdb saw the run" 1 "$(grep -cx main "$tmp/executed")"
    note_stale "$level: functions that a run executes, missing" "$tmp/missing.$level"
done

if [[ $made_for != "$built_with" ]]; then
    echo "the order is made for $made_for; this build uses $built_with. How far off it is:"
fi
for entry in "${stale[@]}"; do
    IFS='|' read -r what count examples <<<"$entry"
    if [[ $made_for == "$built_with" ]]; then
        check "$what" "0 []" "$count [$examples]"
    else
        echo "  $count $what${examples:+: $examples}"
    fi
done

finish

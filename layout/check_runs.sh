#!/bin/bash
# Checks the start-up layout of the release build in BUILD_DIR, built with
# its symbols: runs its program natively under gdb at each x86-64 level
# of tools/levels.sh that this CPU can run, each run's functions listed in
# OUT_DIR, then prints the findings of layout/startup_layout.py check on
# the program, its order, its map and those runs, and exits with its
# status; a native run that gdb did not see reach main fails too.
#   bash layout/check_runs.sh BUILD_DIR OUT_DIR
set -uo pipefail
here=$(dirname "$0")
build=$1 out=$2
# shellcheck source=../tools/levels.sh
source "$here/../tools/levels.sh"

order=$(bash "$here/../tools/link_option.sh" "$build" square_table --symbol-ordering-file)
map=$(bash "$here/../tools/link_option.sh" "$build" square_table -Map)
native=() failed=0
for level in "${levels[@]}"; do
    if ! level_runs_here "$level"; then
        echo "skipped: natively at $level: this CPU cannot run it"
        continue
    fi
    run="$out/natively at $level"
    at_level "$level" OUT="$run" gdb -q -batch -x "$here/executed.py" "$build/square_table" >/dev/null 2>&1
    if ! grep -qw main "$run"; then
        echo "outside: natively at $level: gdb did not see the run reach main"
        failed=1
    fi
    native+=("$run")
done
python3 "$here/startup_layout.py" check "$build/square_table" "$order" "$map" "${native[@]}" || failed=1
exit "$failed"

# The release build's start-up layout fits the program on any x86-64 CPU:
# every function that a string function's resolver may pick lies in it,
# and so does the code that a run executes, in no more blocks of 64 KiB
# than its bound, under each CPU model that layout/startup_layout.py
# emulates (it says which runs are held to the bound, and why), and
# natively at each x86-64 level that this CPU can run
# (layout/check_runs.sh); and the data that the runs refer to lie in as
# few pages as their sections allow. Code and data are judged by where
# they lie, so the same check holds on any host. It times nothing.
#   bash tests/startup_order.sh PATH/TO/square_table SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2

# The program as the release build makes it, with its symbols.
build=$tmp/unstripped
bash "$source_dir/layout/build_with_symbols.sh" "$source_dir" "$build"
unstripped=$build/square_table
order=$(bash "$source_dir/tools/link_option.sh" "$build" square_table --symbol-ordering-file)
map=$(bash "$source_dir/tools/link_option.sh" "$build" square_table -Map)
check_that "the build links with a start-up order" test -s "$order"
check_that "... that names the data that runs refer to" grep -q "^# data" "$order"
# Its code and data are the shipped program's: every section that the
# program loads, at the same address, of the same size and contents, but
# for the notes (the build's id covers the symbols too).
loaded() { readelf -SW "$1" | sed -n 's/^ *\[ *[0-9]*\] //p' | awk '$7 ~ /A/ && $1 !~ /^\.note/ {print $1, $3, $5}'; }
check "the sections that the programs load, their addresses and sizes" "$(loaded "$unstripped")" "$(loaded "$bin")"
check_that "... among them the code" grep -q '^\.text ' <(loaded "$bin")
while read -r section _; do
    objcopy -O binary --only-section="$section" "$bin" "$tmp/shipped.section"
    objcopy -O binary --only-section="$section" "$unstripped" "$tmp/unstripped.section"
    check_file "$section is the shipped program's" "$tmp/shipped.section" "$tmp/unstripped.section"
done < <(loaded "$bin")
bash "$source_dir/layout/check_runs.sh" "$build" "$tmp" >"$tmp/findings"
status=$?
sed 's/^/  /' "$tmp/findings"
check "the layout holds what a run executes on every CPU" "0 []" \
    "$status [$(grep "^outside: " "$tmp/findings" | cut -d: -f2 | xargs)]"

# The check finds the same program linked without the order outside it.
python3 "$source_dir/layout/startup_layout.py" check "$build/square_table_unordered" "$order" \
    "$(bash "$source_dir/tools/link_option.sh" "$build" square_table_unordered -Map)" \
    >"$tmp/findings"
check "the program without the layout fails the check" 1 "$?"
check_that "... as its code lies outside the layout" grep -q "^outside: .* blocks of 64 KiB" "$tmp/findings"
check_that "... and its data in more pages than the bound" grep -q "^outside: .* data that runs refer to lie in" \
    "$tmp/findings"

# ... and the program linked with the layout's functions and data in
# another order: the build's own link, with a shuffled order, its output
# and its map in $tmp.
grep -v '^#' "$order" | shuf --random-source=<(yes) >"$tmp/shuffled.order"
link=$(ninja -C "$build" -t commands square_table | tail -n 1)
link=${link//"$order"/$(printf %q "$tmp/shuffled.order")}
link=${link//"$map"/$(printf %q "$tmp/shuffled.map")}
link=${link//" -o square_table "/ -o $(printf %q "$tmp/shuffled") }
(cd "$build" && bash -c "$link")
python3 "$source_dir/layout/startup_layout.py" check "$tmp/shuffled" "$order" "$tmp/shuffled.map" >"$tmp/findings"
check "the program with the order shuffled fails the check" 1 "$?"
check_that "... as its code lies in more blocks than the bound" grep -q "^outside: .* blocks of 64 KiB, bound" \
    "$tmp/findings"

finish

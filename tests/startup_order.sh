# The release build's start-up order works: the order is not empty, and
# under each CPU model of layout/startup_order.py the code that a run of
# the shipped program executes lies in at most most_blocks blocks of 64
# KiB. The same program linked without the order (UNORDERED), as it would
# be if lld ignored the order, lies in more. Blocks are counted from
# emulated runs, so the check holds on any host. It times nothing.
#   bash tests/startup_order.sh PATH/TO/square_table UNORDERED ORDER SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

unordered=$2 order=$3 source_dir=$4
# One bound for every Debian release that the suite runs on: the code of a
# run lies in 3 blocks with Debian 12's glibc and libstdc++, and in 4 with
# Debian 13's, which span 3 blocks and a page.
most_blocks=4

check_that "the order names functions" test -s "$order"
# blocks NAME PROGRAM: runs PROGRAM under every model, and checks that
# each model has a line "MODEL BLOCKS", which it leaves in $tmp/NAME.
blocks() {
    run python3 "$source_dir/layout/startup_order.py" blocks "$2"
    check "$1: runs under every model" "0 []" "$status [$(cat "$tmp/err")]"
    check "$1: a count for each model" "0" "$(grep -c -v '^[^ ]* [0-9][0-9]*$' "$tmp/out")"
    mv "$tmp/out" "$tmp/$1"
}
blocks shipped "$bin"
blocks unordered "$unordered"
check "both programs ran under the same models" "$(cut -d' ' -f1 "$tmp/shipped")" "$(cut -d' ' -f1 "$tmp/unordered")"
check_that "... of which there are some" test -s "$tmp/shipped"
while read -r model count; do
    check_that "$model: the code of a run lies in $count blocks, at most $most_blocks" test "$count" -le "$most_blocks"
done <"$tmp/shipped"
while read -r model count; do
    check_that "$model: without the order, in $count blocks, more than $most_blocks" test "$count" -gt "$most_blocks"
done <"$tmp/unordered"

finish

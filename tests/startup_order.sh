# The release build's start-up order works: the order is not empty, and
# under each CPU model of layout/startup_order.py the code that a run of
# the shipped program executes lies in at most MOST_BLOCKS blocks of 64
# KiB. The same program linked without the order (UNORDERED), as it would
# be if lld ignored the order, lies in more. Blocks are counted from
# emulated runs, so the check holds on any host. It times nothing.
#   bash tests/startup_order.sh PATH/TO/square_table UNORDERED ORDER SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

unordered=$2 order=$3 source_dir=$4
# What the order gives with Debian 13's glibc and libstdc++, whose code of
# a run spans 3 blocks and a page; Debian 12's gives 3.
most_blocks=4

check_that "the order names functions" test -s "$order"
# blocks PROGRAM: "MODEL BLOCKS" a line, for each model.
blocks() { python3 "$source_dir/layout/startup_order.py" blocks "$1"; }
run blocks "$bin"
check "the shipped program runs under every model" "0 []" "$status [$(cat "$tmp/err")]"
check_that "... and each model has its count" grep -q '^[^ ]* [0-9][0-9]*$' "$tmp/out"
while read -r model count; do
    check_that "$model: the code of a run lies in $count blocks, at most $most_blocks" test "$count" -le "$most_blocks"
done <"$tmp/out"
run blocks "$unordered"
while read -r model count; do
    check_that "$model: without the order, in $count blocks, more than $most_blocks" test "$count" -gt "$most_blocks"
done <"$tmp/out"

finish

#!/bin/bash
# A fixture of tests/early_readers.sh: each line that ends in the comment
# "bad" pipes into a reader that may stop before its writer ends, and the
# checker must report it, at that line; it must report no other line.
set -euo pipefail

dpkg --print-foreign-architectures | grep -qx "$architecture" # bad
seq 100 | grep -q 5 # bad
seq 100 | grep --quiet 5 # bad
seq 100 | grep --silent 5 # bad
seq 100 | grep -m 1 5 # bad
seq 100 | grep -m1 5 # bad
seq 100 | grep --max-count=1 5 # bad
seq 100 | grep --max-count 1 5 # bad
seq 100 | grep -l 5 # bad
seq 100 | grep --files-with-matches 5 # bad
seq 100 | grep -L 5 # bad
seq 100 | grep -Eqw '5|6' # bad
seq 100 | grep 5 -q # bad
seq 100 | grep -e 5 -q # bad
seq 100 | egrep -q '5|6' # bad
seq 100 | head # bad
seq 100 | head -n 1 # bad
seq 100 |& head -n 1 # bad
seq 100 | awk '{ print; exit }' # bad
seq 100 | awk -F: '$1 == 5 { exit }' # bad
seq 100 | awk -v n=2 'NR == n { exit 1 } END { print "done" }' # bad
seq 100 | awk 'BEGIN { exit }' # bad
seq 100 | gawk '/5/ { nextfile }' # bad
seq 100 | awk '
    { print }
    END { exit }'
seq 100 | awk '{ print } NR == 3 { exit }' # bad
seq 100 | sed 5q # bad
seq 100 | sed -n '1p;q' # bad
seq 100 | sed '/5/Q' # bad
seq 100 | sed -n '/5/{p;q}' # bad
seq 100 | sed -e 's/a|b/c/' -e 3q # bad
seq 100 | sed -ne 's/5/five/p' -e '$!N' -e q # bad
seq 100 | sed "s/q/Q/; 5q" # bad
seq 100 | sort -n | head -n 1 # bad
seq 100 | cat | grep -q 5 && echo found # bad
first=$(seq 100 | head -n 1) # bad
echo "first: $(seq 100 | head -n 1)" # bad
echo "first: `seq 100 | head -n 1`" # bad
diff <(seq 100 | head -n 5) <(seq 5) # bad
seq 100 |
    head -n 1 # bad
seq 100 \
    | head -n 1 # bad
seq 100 | # a comment after the pipe
    grep -q 5 # bad
seq 100 | LC_ALL=C grep -q 5 # bad
seq 100 | command head -n 1 # bad
seq 100 | /usr/bin/head -n 1 # bad
seq 100 | { head -n 1; } # bad
seq 100 | (head -n 1) # bad
if ! seq 100 | grep -q 5; then echo none; fi # bad
echo "$first" | grep -q 1 || echo "no 1" # bad

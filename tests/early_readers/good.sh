#!/bin/bash
# A fixture of tests/early_readers.sh: look-alikes of early readers in a
# script that sets pipefail. The checker must report none of them.
set -uo pipefail

seq 100 || head -n 1 numbers
seq 100 || grep -q 5 numbers
seq 100 | grep -c 5
seq 100 | grep -v 5 | sort
seq 100 | grep -h 5
seq 100 | grep -e -q 5
seq 100 | grep -- -q
grep -q 5 <<<"$numbers"
grep -qx 5 numbers
head -n 1 numbers
echo 'seq 100 | head -n 1'
echo "seq 100 | grep -q 5"
echo seq 100 \| head -n 1
# seq 100 | head -n 1
sed 's/a|b/c/' numbers | sort
seq 100 | sed 's/q/Q/'
seq 100 | sed 'y/q/Q/'
seq 100 | sed -n 's/x/y/p; $p'
seq 100 | sed -n '/^q/p'
seq 100 | sed '5a quit'
seq 100 | sed 's/a|b/c/' | tac
seq 100 | awk '{ if ($1 > 5 || $1 < 2) print }'
seq 100 | awk '{ s += $1 } END { print s; exit }'
seq 100 | awk '/exit/ { print "exit" }'
seq 100 | awk '{ print } # exit'
seq 100 | awk -f program.awk
seq 100 | tail -n 1
count=$(seq 100 | wc -l)
[[ $count == 1 || $count == 2 ]] && echo "${count//1|2/x}"
echo $((count | 1))
seq 100 2>&1 | sort
cat <<END
seq 100 | head -n 1
END
cat <<-'END'
	seq 100 | grep -q 5
	END

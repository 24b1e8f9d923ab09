#!/bin/bash
# A fixture of tests/early_readers.sh: a script without pipefail, where an
# early reader is fine. The checker must report nothing.
# set -o pipefail
set -eu
echo "set -o pipefail"
seq 100 | head -n 1
seq 100 | grep -q 5

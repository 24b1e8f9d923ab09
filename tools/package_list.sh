#!/bin/bash
# Prints the files that PACKAGE_DIR/SHA256SUMS lists, a name a line, in
# its order: the packages that the last package build made, and the
# .origin file. The one reader of that list.
#   bash tools/package_list.sh PACKAGE_DIR
set -euo pipefail
sed -n 's/^[0-9a-f]\{64\} [ *]//p' "$1/SHA256SUMS"

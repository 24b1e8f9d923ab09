#!/bin/bash
# Builds into BUILD_DIR the release build of the tree in SOURCE_DIR with
# its symbols, which the layout's check reads: the same code and data at
# the same places as the shipped program. Its tools run with glibc taken
# down to x86-64 v1, so that nothing of this CPU reaches the build.
#   bash layout/build_with_symbols.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../tools/levels.sh
source "$(dirname "$0")/../tools/levels.sh"
cmake --preset release -S "$1" -B "$2" -DSQUARE_TABLE_STRIP=OFF -DBUILD_TESTING=OFF >/dev/null
at_level v1 PATH="$PATH" cmake --build "$2" >/dev/null

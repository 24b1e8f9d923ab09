#!/bin/bash
# Prints what the Ninja build in BUILD_DIR gives the linker's OPTION when
# it links TARGET (for -Map, the map's path), as its build file says: a
# script finds a file that the build writes where the build puts it.
# TARGET's own command is the last that ninja lists for it (square_table
# on Windows stands for square_table.exe).
#   bash tools/link_option.sh BUILD_DIR TARGET OPTION
set -euo pipefail
ninja -C "$1" -t commands "$2" | tail -n 1 | grep -oE -- "-Wl,$3=[^ ]+" | cut -d= -f2-

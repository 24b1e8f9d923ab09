#!/bin/bash
# Prints what the build in BUILD_DIR gives the linker's OPTION when it
# links TARGET (for -Map, the map's path), as its build file says: a
# script finds a file that the build writes where the build puts it.
#   bash cmake/link_option.sh BUILD_DIR TARGET OPTION
set -euo pipefail
ninja -C "$1" -t commands -s "$2" | grep -oE -- "-Wl,$3=[^ ]+" | sed "s/^-Wl,$3=//"

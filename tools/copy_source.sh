#!/bin/bash
# Copies the tree SOURCE_DIR, its .git too, into the folder DEST, without
# the folder that holds the builds (tools/build_dir.sh) and Python's
# caches, which a build running meanwhile may write. Each TAR_OPTION, such
# as --exclude=./.git, leaves out more.
#   bash tools/copy_source.sh SOURCE_DIR DEST [TAR_OPTION...]
set -euo pipefail
source_dir=$1 dest=$2
# shellcheck source=build_dir.sh
source "$(dirname "$0")/build_dir.sh"
# shellcheck disable=SC2119 # no preset: the folder of every build
builds=$(build_dir)
mkdir -p "$dest"
tar -C "$source_dir" --exclude="./${builds##*/}" --exclude=__pycache__ "${@:3}" -cf - . |
    tar -C "$dest" -xf -

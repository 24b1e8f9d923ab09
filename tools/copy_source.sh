#!/bin/bash
# Copies the tree SOURCE_DIR, its .git too, into the folder DEST, without
# the folder that holds the builds (tools/preset_dir.py --all) and Python's
# caches, which a build running meanwhile may write. Each TAR_OPTION, such
# as --exclude=./.git, leaves out more.
#   bash tools/copy_source.sh SOURCE_DIR DEST [TAR_OPTION...]
set -euo pipefail
source_dir=$1 dest=$2
builds=$(python3 "$source_dir/tools/preset_dir.py" --all)
if [[ $(realpath "$builds") == "$(realpath "$source_dir")" ]]; then
    echo "copy_source.sh: the builds are not in a folder of their own: $builds" >&2
    exit 1
fi
mkdir -p "$dest"
tar -C "$source_dir" --exclude="./$(realpath -m --relative-to="$source_dir" "$builds")" --exclude=__pycache__ "${@:3}" -cf - . |
    tar -C "$dest" -xf -

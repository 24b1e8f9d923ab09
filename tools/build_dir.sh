# Sourced. build_dir [PRESET [TRIPLET]] prints the folder of the build of
# the preset PRESET in this checkout, as CMakePresets.json sets it:
# build/PRESET, or build/PRESET/TRIPLET for a cross build. The packages
# are in build/packages, and every build under build/.
build_dir_root=$(realpath "${BASH_SOURCE[0]%/*}/..")/build
build_dir() { echo "$build_dir_root${1:+/$1}${2:+/$2}"; }

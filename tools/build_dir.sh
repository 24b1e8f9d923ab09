# Sourced. build_dir [PRESET [TRIPLET]] prints the folder of the build of
# the preset PRESET in this checkout, as CMakePresets.json sets it:
# build/PRESET, or build/PRESET/TRIPLET for a cross build. The packages
# are in build/packages, and every build under build/.
build_dir() { echo "$(realpath "${BASH_SOURCE[0]%/*}/..")/build${1:+/$1}${2:+/$2}"; }

# The one reader of the table of Linux targets (tools/linux_targets.sh),
# which CMake and every script use: fields apart by spaces or tabs, blank
# lines and comments anywhere, and a line with a field missing refused
# with the table and the line named, and nothing printed.
#   bash tests/linux_targets.sh SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reader=$1/tools/linux_targets.sh fixtures=$(dirname "$0")/linux_targets

run bash "$reader" "$fixtures/spaced.txt"
check_run "spaced and commented" 0 ""
check "spaced and commented: the targets, a tab between fields" \
    "$(printf '%s\t%s\t%s\t%s\n' aarch64-linux-gnu arm64 aarch64 AArch64 arm-linux-gnueabihf armhf arm ARM \
        i686-linux-gnu i386 i386 'Intel 80386' s390x-linux-gnu s390x s390x 'IBM S/390')" "$(cat "$tmp/out")"

run bash "$reader" "$fixtures/field_missing.txt"
check_run "a field missing" 1 \
    "$fixtures/field_missing.txt:4: a target needs 4 fields (triplet, architecture, qemu name, machine), this line has 3"
check "a field missing: nothing printed" "" "$(cat "$tmp/out")"
finish

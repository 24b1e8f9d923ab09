# The one reader of the table of Linux targets (tools/linux_targets.sh), on
# its fixtures: fields apart by spaces or tabs, with blank lines and
# comments anywhere, and each compiler's package named with - for _; a
# line with too few fields refused; and a line whose machine of two words
# fills the place of a missing field refused too.
# Each refusal names the table and the line, and then nothing is printed.
#   bash tests/linux_targets.sh SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reader=$1/tools/linux_targets.sh fixtures=$(dirname "$0")/linux_targets

run bash "$reader" "$fixtures/spaced.txt"
check_run "spaced and commented" 0 ""
check "spaced and commented: the targets, a tab between fields" \
    "$(printf '%s\t%s\t%s\t%s\t%s\n' aarch64-linux-gnu arm64 aarch64 AArch64 g++-aarch64-linux-gnu \
        arm-linux-gnueabihf armhf arm ARM g++-arm-linux-gnueabihf i686-linux-gnu i386 i386 'Intel 80386' g++-i686-linux-gnu \
        x86_64-linux-gnu amd64 x86_64 'Advanced Micro Devices X86-64' g++-x86-64-linux-gnu \
        s390x-linux-gnu s390x s390x 'IBM S/390' g++-s390x-linux-gnu)" "$(cat "$tmp/out")"

# A table of refused tables: the fixture, and what the reader says of it.
refused=(
    field_missing.txt
    "$fixtures/field_missing.txt:4: a target needs 4 fields (triplet, architecture, qemu name, machine), this line has 3"
    machine_taken_for_a_field.txt
    "$fixtures/machine_taken_for_a_field.txt:3: a field is missing or wrong: Intel is no qemu name
$fixtures/machine_taken_for_a_field.txt:4: a field is missing or wrong: s390x is no triplet"
)
for ((i = 0; i < ${#refused[@]}; i += 2)); do
    run bash "$reader" "$fixtures/${refused[i]}"
    check_run "${refused[i]}" 1 "${refused[i + 1]}"
    check "${refused[i]}: nothing printed" "" "$(cat "$tmp/out")"
done
finish

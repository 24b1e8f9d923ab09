# On a machine without lld, qemu-user or python3, the build of the amd64
# tarball goes on without the start-up order, says why in one line and
# prints the table; the package build, which ships the order, fails at
# configure and says what is missing. The machine is this one with PATH in
# a folder that has every command of PATH but those three.
#   bash tests/order_tools.sh PACKAGE_DIR SOURCE_DIR VERSION
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$2
mkdir "$tmp/bin"
IFS=: read -r -a folders <<<"$PATH"
for folder in "${folders[@]}"; do
    for command in "$folder"/*; do
        case ${command##*/} in
        ld.lld | qemu-x86_64 | python3*) ;;
        *) [[ -x $command && ! -e $tmp/bin/${command##*/} ]] && ln -s "$command" "$tmp/bin/" ;;
        esac
    done
done
without=(env PATH="$tmp/bin")
# The order is the amd64 tarball's: its build is the release preset's on an
# amd64 machine, and the cross preset's, run under qemu-user, on another.
preset=release runner=()
if [[ $(dpkg --print-architecture) != amd64 ]]; then
    preset=cross runner=(qemu-x86_64)
    without+=(SQUARE_TABLE_TRIPLET=x86_64-linux-gnu)
fi

run "${without[@]}" cmake --preset "$preset" -S "$source_dir" -B "$tmp/release" -DBUILD_TESTING=OFF
check "$preset: configure's exit status" 0 "$status"
check "$preset: configure says why the order is off, in one line" \
    "square_table: the start-up order is off: it needs lld, qemu-x86_64 and python3 (apt install lld qemu-user python3)" \
    "$(grep 'start-up order' "$tmp/err")"
"${without[@]}" cmake --build "$tmp/release" >"$tmp/build.log" 2>&1
check "$preset: the build's exit status" 0 "$?"
run "${runner[@]}" "$tmp/release/square_table"
check_table "$preset without the order"

run "${without[@]}" cmake --preset package -S "$source_dir" -B "$tmp/package"
check "package: configure fails" 1 "$status"
# CMake folds the message's lines.
check_that "package: ... and says what is missing" grep -qF \
    'start-up order, and it needs lld, qemu-x86_64 and python3 (apt install lld qemu-user python3)' \
    <(tr -s ' \n' '  ' <"$tmp/err")

finish

# `cmake --install` puts the program and its compressed manual page under
# the prefix.
#   bash tests/install.sh PATH/TO/square_table BUILD_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

cmake --install "$2" --prefix "$tmp/prefix" >/dev/null
run "${emulator[@]}" "$tmp/prefix/bin/square_table" </dev/null
check_table "installed binary"
check_file "installed manual page" "$(dirname "$0")/../doc/square_table.1" \
    <(gunzip -c "$tmp/prefix/share/man/man1/square_table.1.gz")

finish

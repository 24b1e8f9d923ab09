# `cmake --install` puts the program and its manual under the prefix: on
# Linux, bin/square_table and the compressed manual page; on Windows, side
# by side, square_table.exe, the manual as text and the licence, both with
# CR LF line ends.
#   bash tests/install.sh PATH/TO/square_table BUILD_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

source_dir=$(dirname "$0")/..
prefix=$tmp/prefix
cmake --install "$2" --prefix "$prefix" >/dev/null

if [[ $system == Windows ]]; then
    run "${emulator[@]}" "$prefix/square_table.exe" </dev/null
    check_table "installed program"
    check_file "installed licence" <(crlf "$source_dir/LICENSE") "$prefix/LICENSE.txt"
    check_windows_manual "installed manual" "$prefix/square_table.txt"
else
    run "${emulator[@]}" "$prefix/bin/square_table" </dev/null
    check_table "installed program"
    check_file "installed manual page" "$2/square_table.1" \
        <(gunzip -c "$prefix/share/man/man1/square_table.1.gz")
fi

finish

# The .deb's binary is hardened as Debian builds its packages: a PIE, with
# a stack protector, read-only relocations and immediate binding. The
# Windows program is hardened as Windows expects: loaded at a random
# address from the whole 64-bit space, no code run from data, and a stack
# protector.
#   bash tests/hardening.sh PACKAGE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

for deb in "$1"/*.deb; do
    dpkg-deb -x "$deb" "$tmp/root"
    hardening-check "$tmp/root/usr/bin/square_table" >"$tmp/report"
    for feature in "Position Independent Executable" "Stack protected" \
        "Read-only relocations" "Immediate binding"; do
        check "${deb##*/}: $feature" "yes" \
            "$(sed -n "s/^ $feature: //p" "$tmp/report")"
    done
done

for zip in "$1"/*.zip; do
    unzip -q -o "$zip" -d "$tmp/zip"
    exe=$(echo "$tmp"/zip/*/square_table.exe)
    x86_64-w64-mingw32-objdump -p "$exe" >"$tmp/header"
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        check_that "${zip##*/}: $flag" grep -q "^[[:space:]]*$flag\$" "$tmp/header"
    done
    # The handler that the stack protector calls, linked from libssp.
    check_that "${zip##*/}: stack protector" grep -q "stack smashing detected" "$exe"
done

finish

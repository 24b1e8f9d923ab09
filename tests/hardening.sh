# The .deb's binary is hardened as Debian builds its packages: a PIE, with
# a stack protector, read-only relocations and immediate binding.
#   bash tests/hardening.sh build/packages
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

finish

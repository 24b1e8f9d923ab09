# The .deb in PACKAGES_DIR, made on another Debian release, installs with
# apt on this one and prints the table. Run as root, in a root of the
# release (.ci/in-debian).
#   bash tests/installed_deb.sh PACKAGES_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

for deb in "$1"/*.deb; do
    apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" >"$tmp/apt.log" 2>&1
    status=$?
    check "${deb##*/}: apt installs it" 0 "$status"
    ((status == 0)) || cat "$tmp/apt.log" >&2
    run square_table </dev/null
    check_table "${deb##*/}: installed"
    apt-get remove -y -qq square-table >/dev/null 2>&1
done

finish

# Debian's lintian accepts the .deb: no error, no warning, and no tag
# hidden by an override.
#   bash tests/lintian.sh PACKAGE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

for deb in "$1"/*.deb; do
    lintian --fail-on error,warning --show-overrides "$deb" >"$tmp/out" 2>"$tmp/err"
    status=$?
    check "lintian ${deb##*/}: exit status" 0 "$status"
    check "lintian ${deb##*/}: tags" "" "$(grep -v '^I: ' "$tmp/out")"
done

finish

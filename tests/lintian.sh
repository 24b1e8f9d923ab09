# Debian's lintian accepts the .deb: no error, no warning, and no tag
# hidden by an override.
#   bash tests/lintian.sh PACKAGE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# lintian leaves a file of its own in TMPDIR at each run (mldbm-elf-*): in
# this test's folder, it goes with it.
for deb in "$1"/*.deb; do
    TMPDIR=$tmp lintian --fail-on error,warning --show-overrides "$deb" >"$tmp/out" 2>"$tmp/err"
    status=$?
    check "lintian ${deb##*/}: exit status" 0 "$status"
    check "lintian ${deb##*/}: tags" "" "$(grep -v '^I: ' "$tmp/out")"
done

finish

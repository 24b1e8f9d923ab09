# Debian's lintian accepts every .deb, and the source package that
# dpkg-source makes from a copy of SOURCE_DIR without its builds and .git:
# no error, no warning, and no tag hidden by an override; nor, among the
# tags that it shows with -I and --pedantic, a section that Debian's
# dh_strip would have stripped (binary-has-unneeded-section, an info tag).
#   bash tests/lintian.sh PACKAGE_DIR SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

debs=("$1"/*.deb)
source=$(dpkg-parsechangelog -l "$2/debian/changelog" -SSource)_$(dpkg-parsechangelog -l "$2/debian/changelog" -SVersion)
bash "$2/tools/copy_source.sh" "$2" "$tmp/$source" --exclude=./.git
(cd "$tmp" && dpkg-source -b "$source" >/dev/null)
# One run for them all, which starts lintian once; a tag names the file in
# the package, not which .deb it is of. lintian leaves a file
# of its own in TMPDIR at each run (mldbm-elf-*): in this test's folder,
# it goes with it.
TMPDIR=$tmp lintian --fail-on error,warning --show-overrides -I --pedantic "${debs[@]}" "$tmp/$source.dsc" >"$tmp/out" 2>"$tmp/err"
status=$?
what="lintian ${debs[*]##*/} $source.dsc"
check "$what: exit status" 0 "$status"
check "$what: errors, warnings and overridden tags" "" "$(grep -E '^[EWO]: ' "$tmp/out")"
check "$what: sections that dh_strip strips" "" "$(grep -E '^[A-Z]: .* binary-has-unneeded-section ' "$tmp/out")"

finish

# The packages, made again from the same tree in a fresh root of this
# machine's Debian release (.ci/in-debian, from the machine's own Debian archives),
# against this machine's: each package is the same, byte for byte, or
# differs where its record shows a Debian package that went into it at
# another version in the root. A difference that no such package explains
# fails.
# The root makes the packages alone: the suites have run on this release.
#   bash tests/fresh_root.sh PACKAGE_DIR ROOT   (as root, after the package
#                                               build; PACKAGE_DIR relative
#                                               to the checkout; ROOT the
#                                               root's folder, made if missing)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [[ ${2:-} != --inside ]]; then
    cd "$(dirname "$0")/.." || exit 1
    .ci/in-debian "${2:?names no ROOT}" "$(sed -n "s/^VERSION_CODENAME=//p" /etc/os-release)" \
        bash tests/fresh_root.sh "/host/$1" --inside
    exit
fi

theirs=$1
{ cmake --preset package -DSQUARE_TABLE_BUILD_SUITES=OFF && cmake --build --preset package; } >"$tmp/build.log" 2>&1
status=$?
ours=$(python3 cmake/preset_dir.py package SQUARE_TABLE_PACKAGE_DIR)
check "the package build in the root" 0 "$status"
((status == 0)) || tail -n 40 "$tmp/build.log" >&2

record=$(echo "$theirs"/*.buildinfo)
# Only builds of the same source, at the same time, compare.
check "the same commit and SOURCE_DATE_EPOCH as the packages made outside" \
    "$(grep -E '^(Commit|Source-Date-Epoch):' "$record")" "$(grep -E '^(Commit|Source-Date-Epoch):' "$ours"/*.buildinfo)"
echo "this root against the record of the packages made outside it:"
bash cmake/buildinfo.sh check "$record" >"$tmp/check"
status=$?
cat "$tmp/check"
check "the check of the record ends: 0 for the same versions, 1 for others" 1 $((status <= 1))
differing=" $(sed -n 's/^differs: \([^ ]*\) .*/\1/p' "$tmp/check" | xargs) "

for package in "$theirs"/*.{deb,tar.gz,zip}; do
    name=${package##*/}
    if cmp -s "$package" "$ours/$name"; then
        pass "$name: the same bytes"
        continue
    fi
    explained=()
    read -r -a inputs <<<"$(sed -n "s/^ $name: //p" "$record")"
    for input in "${inputs[@]}"; do
        [[ $differing == *" $input "* ]] && explained+=("$input")
    done
    if ((${#explained[@]})); then
        pass "$name: differs, as ${explained[*]} did"
    else
        fail "$name: differs, and none of the Debian packages that went into it did"
    fi
done

finish

# Each .deb's binary is hardened as Debian hardens its own packages for the
# .deb's architecture. The binary has each of these that dpkg-buildflags
# enables there: a PIE, read-only relocations, immediate binding, a stack
# protector, and _FORTIFY_SOURCE. The Windows program is hardened as Windows expects:
# loaded at a random address from the whole 64-bit space, no code run from
# data, and a stack protector.
#   bash tests/hardening.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
source_dir=$2 package=${4%_"$3"}
# shellcheck source=../tools/build_dir.sh
source "$source_dir/tools/build_dir.sh"

# deb_build ARCHITECTURE: the build folder of the .deb for ARCHITECTURE,
# in the copy of the tree that dpkg-buildpackage built it in: the deb
# preset's for the machine's, the cross-deb preset's for another.
machine=$(dpkg --print-architecture)
deb_build() {
    local triplet=
    [[ $1 == "$machine" ]] ||
        triplet=$(bash "$source_dir/tools/linux_targets.sh" "$source_dir/cmake/linux-targets.txt" |
            awk -F '\t' -v architecture="$1" '$2 == architecture {print $1}')
    echo "$(build_dir dpkg "$1")/$package/build/${triplet:+cross-}deb${triplet:+/$triplet}"
}

# What hardening-check says of each feature of dpkg-buildflags.
declare -A reports=(
    [pie]="Position Independent Executable"
    [relro]="Read-only relocations"
    [bindnow]="Immediate binding"
    [stackprotector]="Stack protected"
)
for deb in "$1"/*.deb; do
    what=${deb##*/} architecture=$(dpkg-deb -f "$deb" Architecture)
    rm -rf "$tmp/root"
    dpkg-deb -x "$deb" "$tmp/root"
    hardening-check "$tmp/root/usr/bin/square_table" >"$tmp/report" 2>/dev/null
    features=$(DEB_HOST_ARCH=$architecture DEB_BUILD_MAINT_OPTIONS=hardening=+all \
        dpkg-buildflags --query-features hardening | awk '/^Feature:/ {feature = $2} /^Enabled: yes/ {print feature}')
    for feature in "${!reports[@]}"; do
        if grep -qx "$feature" <<<"$features"; then
            check "$what: ${reports[$feature]}" "yes" "$(sed -n "s/^ ${reports[$feature]}: //p" "$tmp/report")"
        else
            skip "$what: ${reports[$feature]}" "dpkg-buildflags has no $feature on $architecture"
        fi
    done
    # hardening-check finds _FORTIFY_SOURCE by the checked functions that
    # it puts in place of those whose buffer sizes the compiler knows, and
    # the program has no such call: its compiler commands show the macro,
    # with the optimisation that it needs.
    if grep -qx fortify <<<"$features"; then
        check_that "$what: its build's compiler commands have _FORTIFY_SOURCE and -O2" grep -q -- '-D_FORTIFY_SOURCE=[1-9].* -O2' \
            "$(deb_build "$architecture")/compile_commands.json"
    else
        skip "$what: _FORTIFY_SOURCE" "dpkg-buildflags has no fortify on $architecture"
    fi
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

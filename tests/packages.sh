# The packages in PACKAGE_DIR: the checksums hold, the records of the
# builds name what made them, every package has the name of its
# version and architecture, its binary is built for that architecture and
# prints the table, and it carries the manual page, the changelog, the
# licence and, where its program is static, the notices of the code of
# other projects in it.
#   bash tests/packages.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# (NAME: how the packages' file names start: PACKAGE_VERSION, the package's
# name and version)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

packages=$1 source_dir=$2 version=$3 name=$4 package=${4%_"$3"}
# shellcheck source=../tools/build_dir.sh
source "$source_dir/tools/build_dir.sh"

# architectures: for each target of cmake/linux-targets.txt, its
# architecture, the machine that readelf names, how to run its binary here
# and the build folder: the release build for the machine's own target, a
# cross build, run under qemu-user, for each other. debs: the same for the
# machine's .deb and for that of each target whose libc6 is installed,
# since the program runs with that libc6. A cross .deb's entry adds the
# package of its cross compiler. dpkg-buildpackage builds each .deb in a
# copy of the tree, one for each .deb.
machine=$(dpkg --print-architecture) architectures=() debs=()
targets=$(bash "$source_dir/tools/linux_targets.sh" "$source_dir/cmake/linux-targets.txt")
while IFS=$'\t' read -r triplet architecture qemu readelf_machine compiler_package; do
    [[ -n $triplet ]] || continue # an empty table
    if [[ $architecture == "$machine" ]]; then
        architectures+=("$architecture|$readelf_machine||$(build_dir release)")
        debs+=("$architecture|$readelf_machine||$(build_dir dpkg "$architecture")/$package/build/deb|")
        continue
    fi
    architectures+=("$architecture|$readelf_machine|qemu-$qemu|$(build_dir cross "$triplet")")
    if is_installed "libc6:$architecture"; then
        debs+=("$architecture|$readelf_machine|qemu-$qemu|$(build_dir dpkg "$architecture")/$package/build/cross-deb/$triplet|$compiler_package")
    fi
done <<<"$targets"

(cd "$packages" && sha256sum --check --strict --quiet SHA256SUMS)
check "SHA256SUMS holds" 0 "$?"
expected=("${name}_$machine.origin" "${name}_windows-amd64.zip")
for entry in "${architectures[@]}"; do expected+=("${name}_${entry%%|*}.tar.gz"); done
for entry in "${debs[@]}"; do expected+=("${name}_${entry%%|*}.deb"); done
check "SHA256SUMS lists every package and the .origin file" \
    "$(printf '%s\n' "${expected[@]}" | sort)" "$(bash "$source_dir/tools/package_list.sh" "$packages" | sort)"
records=("${name}_static.buildinfo")
for entry in "${debs[@]}"; do records+=("${name}_${entry%%|*}.buildinfo" "${name}_${entry%%|*}.changes"); done
check "the folder holds no other file of $package but the records" \
    "$(printf '%s\n' "${expected[@]}" "${records[@]}" | sort)" "$(cd "$packages" && ls -- "$package"_*)"

# The records of the builds (tests/buildinfo.sh checks their fields): this
# machine, which made the packages, has every Debian package that they name.
record=$packages/${name}_static.buildinfo origin=$packages/${name}_$machine.origin
for file in "${records[@]}"; do
    [[ $file != *.changes ]] || continue
    check "$file: the machine that made it can make it again" "same" \
        "$(bash "$source_dir/packaging/check_buildinfo.sh" "$packages/$file")"
done
# names_if_installed PACKAGE: the record names PACKAGE, if it is installed.
names_if_installed() { ! dpkg-query -W "$1" >/dev/null 2>&1 || grep -q "^ $1 (= " "$record"; }
for tool in libc6-dev gzip tar dpkg-dev g++-mingw-w64-x86-64-posix zip; do
    check_that "record: names $tool, if this machine has it" names_if_installed "$tool"
done
# ... and the packages of the compiler and the linker themselves, not only
# of the links by which the build calls them (g++-12 as well as g++).
declare -A owner_of
for command in g++ ld.lld x86_64-w64-mingw32-g++; do
    owner_of[$command]=$(dpkg-query -S "$(realpath "$(command -v "$command")")" | cut -d: -f1)
    check_that "record: names ${owner_of[$command]}, whose file $command is" \
        grep -q "^ ${owner_of[$command]} (= " "$record"
done
# A machine whose linker is another version builds other bytes, and the
# check of the record says so: it names the linker's own package.
linker=${owner_of[ld.lld]}
sed "s/^ $linker (= [^)]*)/ $linker (= 0-another)/" "$record" >"$tmp/another-linker.buildinfo"
findings=$(bash "$source_dir/packaging/check_buildinfo.sh" "$tmp/another-linker.buildinfo")
status=$?
check "record: a machine with another $linker differs" "1 differs: $linker" \
    "$status $(grep -o "^differs: $linker " <<<"$findings" | xargs)"
# The amd64 tarball's build traced its start-up order with Debian's
# python3, as packaging/make_all_packages.sh searches the system's folders
# of commands alone, not one that comes first on the caller's PATH: the
# record names its package.
for entry in "${architectures[@]}"; do
    [[ $entry != "amd64|"* ]] || ordered=${entry##*|}
done
python=$(sed -n 's/^SQUARE_TABLE_PYTHON:[A-Z]*=//p' "${ordered:?no amd64 target}/CMakeCache.txt")
owner=$(dpkg-query -S "$(realpath "$python")" 2>/dev/null | cut -d: -f1)
check_that "record: the amd64 build's python3, $python, is Debian's (${owner:-no package}), and the record names it" \
    grep -q "^ ${owner:-no package} (= " "$record"

# check_tree WHAT ROOT BUILD_DIR: what every package installs, under ROOT;
# its manual page is the one that the build in BUILD_DIR made.
check_tree() {
    check_file "$1: manual page" "$3/square_table.1" \
        <(gunzip -c "$2/share/man/man1/square_table.1.gz")
    check_file "$1: changelog" "$source_dir/debian/changelog" \
        <(gunzip -c "$2/share/doc/$package/changelog.gz")
    check_file "$1: copyright holds the terms of LICENSE" <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") \
        <(sed -n '/^License: Expat$/,$ {/^ /{s/^ //; s/^\.$//; p}}' "$2/share/doc/$package/copyright")
}

# check_notices WHAT NOTICES BUILD_DIR LIBRARY...: the notices that a
# package with a static program carries name each LIBRARY, the file that
# the build's compiler links, with the Debian package that installed it,
# and hold in full the copyright file of every package that they name.
# packaging/notices.sh reads the files from the linker's map; here they
# come from the compiler and dpkg.
check_notices() {
    local notices=$tmp/notices compiler flags library file owner
    tr -d '\r' <"$2" >"$notices"
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$3/CMakeCache.txt")
    # The link's own flags: a -B folder, where the build has one, comes
    # first in the search.
    read -r -a flags < <(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:[A-Z]*=//p' "$3/CMakeCache.txt")
    for library in "${@:4}"; do
        file=$(realpath -s "$("$compiler" "${flags[@]}" -print-file-name="$library")")
        owner=$(dpkg-query -S "$file" | cut -d: -f1)
        check_that "$1: notices name $file" grep -qxF "  $file" "$notices"
        check_that "$1: ... under $owner, which installed it" \
            grep -qxF "  $file" <(sed -n "/^=== $owner /,/^===/p" "$notices")
    done
    while read -r owner; do
        check_that "$1: notices hold the copyright of $owner" \
            holds_in_full "$notices" "/usr/share/doc/$owner/copyright"
    done < <(sed -n 's/^=== \([^ /]*\) .*/\1/p' "$notices")
}
# at_least VERSION LEAST: both are versions, and VERSION is LEAST or later.
at_least() { [[ -n $1 && -n $2 ]] && dpkg --compare-versions "$1" ge "$2"; }
# holds_in_full TEXT PIECE: the file TEXT holds the whole of the file PIECE.
holds_in_full() { [[ $(<"$1") == *"$(<"$2")"* ]]; }

# check_binary WHAT BINARY TESTED [RUNNER]: the packaged BINARY, run by
# RUNNER if it needs one, prints the table, and it is TESTED, the binary
# that the suite of its build ran against.
check_binary() {
    run "${@:4}" "$2" </dev/null
    check_table "$1: binary"
    check_file "$1: the binary that the suite tested" "$3" "$2"
}

for entry in "${architectures[@]}"; do
    IFS='|' read -r architecture readelf_machine runner build <<<"$entry"
    tarball=$packages/${name}_$architecture.tar.gz
    what="${tarball##*/}"
    if [[ ! -f $tarball ]]; then
        fail "$what: missing"
        continue
    fi
    tar -xzf "$tarball" -C "$tmp"
    root=$tmp/${name}_$architecture
    check "$what: built for $readelf_machine" "$readelf_machine" \
        "$(readelf -h "$root/bin/square_table" | sed -n 's/^ *Machine: *//p')"
    # shellcheck disable=SC2086 # the runner is a command, or nothing
    check_binary "$what" "$root/bin/square_table" "$build/square_table" $runner
    if [[ $architecture == amd64 ]]; then
        # The start-up order's linker script starts the code at a 64 KiB
        # boundary, with .init; the order starts .text with _start, the
        # entry point.
        address() { readelf -SW "$root/bin/square_table" | awk -v name="$1" '{sub(/^ *\[ *[0-9]+\] /, "")} $1 == name {print $3}'; }
        init=$(address .init) text=$(address .text)
        entry=$(readelf -h "$root/bin/square_table" | awk '$1 == "Entry" {print $4}')
        check "$what: the start-up order's .init at a 64 KiB boundary" 0 "$((0x${init:-1} % 0x10000))"
        check "$what: the start-up order's _start first in .text" "$((0x${text:-0}))" "$((${entry:-1}))"
    fi
    check_file "$what: LICENSE" "$source_dir/LICENSE" "$root/LICENSE"
    check_notices "$what" "$root/THIRD-PARTY-NOTICES" "$build" libc.a libstdc++.a libgcc_eh.a
    check_tree "$what" "$root" "$build"
done

# The zip for Windows: the program, which needs no DLL beyond Windows's
# own, the licence and the manual as text.
zip=$packages/${name}_windows-amd64.zip
root=$tmp/${name}_windows-amd64
unzip -q "$zip" -d "$tmp"
windows=$(build_dir windows)
# The windows build's own wine: the command of its last test, wine's
# server's end, without its word --wait. Off amd64, the build's suite is
# the one test windows_suite_skipped instead: then the word skipped.
mapfile -t wine < <(ctest --test-dir "$windows" --show-only=json-v1 | python3 -c '
import json, sys
tests = {test["name"]: test for test in json.load(sys.stdin)["tests"]}
skipped = list(tests) == ["windows_suite_skipped"]
print("skipped" if skipped else "\n".join(tests["wine_server_end"]["command"][:-1]))')
check "zip: square_table.exe built for x86-64" "pei-x86-64" \
    "$(x86_64-w64-mingw32-objdump -f "$root/square_table.exe" | sed -n 's/.*file format //p')"
if [[ ${wine[*]} == skipped ]]; then
    skip "zip: binary" "Debian's wine runs no x86-64 program on $machine, as the windows build's configure found"
    check_file "zip: the windows build's binary" "$windows/square_table.exe" "$root/square_table.exe"
else
    check_binary "zip" "$root/square_table.exe" "$windows/square_table.exe" "${wine[@]}"
    "${wine[@]}" --wait
fi
check "zip: the DLLs that the program needs" "ADVAPI32.dll KERNEL32.dll msvcrt.dll" \
    "$(x86_64-w64-mingw32-objdump -p "$root/square_table.exe" | sed -n 's/^\tDLL Name: //p' | sort | xargs)"
check_file "zip: LICENSE.txt" <(crlf "$source_dir/LICENSE") "$root/LICENSE.txt"
check_windows_manual "zip: the manual" "$root/square_table.txt"
check "zip: notices with CR LF line ends" "" "$(grep -v $'\r$' "$root/THIRD-PARTY-NOTICES.txt")"
check_notices "zip" "$root/THIRD-PARTY-NOTICES.txt" "$windows" \
    libstdc++.a libmingwex.a libmsvcrt.a libssp.a libpthread.a

# Each .deb: its program is built for its architecture, prints the table
# (under qemu-user, with its architecture's loader and libc6, for another)
# and is the binary that its build's suite tested; it installs the same
# files, and its control fields name its version and architecture.
fields=("Package|$package" "Version|$version" "Section|utils")
for entry in "${debs[@]}"; do
    IFS='|' read -r architecture readelf_machine runner build compiler_package <<<"$entry"
    deb=$packages/${name}_$architecture.deb
    what=${deb##*/}
    if [[ ! -f $deb ]]; then
        fail "$what: missing"
        continue
    fi
    root=$tmp/deb-$architecture
    dpkg-deb -x "$deb" "$root"
    executable=$root/usr/bin/square_table
    check "$what: built for $readelf_machine" "$readelf_machine" "$(readelf -h "$executable" | sed -n 's/^ *Machine: *//p')"
    # shellcheck disable=SC2086 # the runner is a command, or nothing
    check_binary "$what" "$executable" "$build/square_table" $runner
    check_tree "$what" "$root/usr" "$build"
    check_man_page "$what: manual page" "$root/usr/share/man/man1/square_table.1.gz"
    for field in "${fields[@]}" "Architecture|$architecture"; do
        check "$what: ${field%%|*}" "${field#*|}" "$(dpkg-deb -f "$deb" "${field%%|*}")"
    done
    check "$what: changelog names the version" "$package ($version) unstable; urgency=medium" \
        "$(gunzip -c "$root/usr/share/doc/$package/changelog.gz" | head -n 1)"

    # glibc is shared, libstdc++ and libgcc linked in: the program needs
    # libc.so.6, and no library that its architecture's libc6 does not ship.
    needed=$(readelf -d "$executable" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    check_that "$what: needs libc.so.6" grep -qx libc.so.6 <<<"$needed"
    libc_files=$(dpkg -L "libc6:$architecture")
    while read -r library; do
        check_that "$what: needs $library, of libc6:$architecture" grep -q "/$library\$" <<<"$libc_files"
    done <<<"$needed"
    # Depends names libc6 alone, at a version that has every symbol
    # version of glibc that the program needs (dpkg-shlibdeps reads them).
    depends=$(dpkg-deb -f "$deb" Depends)
    required=$(sed -nE 's/^libc6 \(>= ([0-9][^)]*)\)$/\1/p' <<<"$depends")
    newest=$(readelf -V "$executable" | grep -oE 'Name: GLIBC_[0-9.]+' | sed 's/.*_//' | sort -V | tail -n 1)
    check_that "$what: Depends [$depends] is libc6 (>= V), V at least $newest, of the newest symbol version needed" \
        at_least "$required" "$newest"

    # The .origin file names the Debian source of the libstdc++ that the
    # program carries, as the build's compiler finds it and dpkg knows it:
    # the package itself where its version is not its source's, as for a
    # cross compiler's. For another architecture, the record names the
    # libc6 that Depends came from, and the libc6-dev that the program
    # links, where that is installed.
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    # dpkg names the package with its architecture where it gives one.
    owner=$(dpkg-query -S "$(realpath "$("$compiler" -print-file-name=libstdc++.a)")" | sed 's/: .*//')
    # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
    read -r owner_version source source_version < <(dpkg-query -W \
        -f='${Version} ${source:Package} ${source:Version}\n' "$owner")
    carried="$source (= $source_version)"
    [[ $owner_version == "$source_version" ]] || carried="${owner%:*} (= $owner_version)"
    check_that "$what: the .origin file says that it carries $carried" \
        grep -qF "$carried" <(sed -n "s/^ $what: //p" "$origin")
    if [[ $architecture != "$machine" ]]; then
        lines=(" libc6:$architecture (= $(dpkg-query -W -f='${Version}' "libc6:$architecture"))"
            " $compiler_package (= $(dpkg-query -W -f='${Version}' "$compiler_package:$machine"))")
        if installed_version=$(dpkg-query -W -f='${Version}' "libc6-dev:$architecture" 2>/dev/null); then
            lines+=(" libc6-dev:$architecture (= $installed_version)")
        fi
        for line in "${lines[@]}"; do
            check_that "$what: its record names${line%% (*}, with its version" \
                grep -qxF -e "$line" -e "$line," "$packages/${what%.deb}.buildinfo"
        done
    fi
done

finish

# The record of the package build, NAME_ARCH.buildinfo in PACKAGE_DIR
# (ARCH: the machine's), and the .origin file beside it. dpkg's parser
# reads the record. The record has Debian's fields of a binary build:
# Architecture names every .deb, the three Checksums fields every file
# that SHA256SUMS lists, and Installed-Build-Depends every package that
# the builds need, at its installed version. The .origin file names the
# commit and what each package's program carries.
# packaging/check_buildinfo.sh names each package whose version differs,
# on made-up records.
#   bash tests/buildinfo.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

packages=$1 source_dir=$2 version=$3 name=$4
machine=$(dpkg --print-architecture)
record=$packages/${name}_$machine.buildinfo origin=$packages/${name}_$machine.origin
mapfile -t listed < <(bash "$source_dir/tools/package_list.sh" "$packages")

# field NAME: the field NAME of the record, as dpkg's parser reads it.
field() {
    perl -MDpkg::Control -e '
        my $record = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
        $record->load($ARGV[0]);
        print $record->{$ARGV[1]} // "", "\n";' "$record" "$1"
}
check "record: dpkg's parser reads it" 0 "$(field Format >/dev/null; echo $?)"
for entry in "Format|1.0" "Source|${name%_"$version"}" "Binary|${name%_"$version"}" "Version|$version" \
    "Build-Origin|Debian" "Build-Architecture|$machine"; do
    check "record: ${entry%%|*}" "${entry#*|}" "$(field "${entry%%|*}")"
done
build_date=$(field Build-Date)
check_that "record: Build-Date is a date" date -d "${build_date:-none}"
check "record: Architecture names every .deb's" \
    "$(printf '%s\n' "${listed[@]}" | sed -n 's/.*_\(.*\)\.deb$/\1/p' | sort | xargs)" "$(field Architecture)"
check "record: Environment names SOURCE_DATE_EPOCH" 1 "$(field Environment | grep -c '^SOURCE_DATE_EPOCH="[0-9]*"$')"

# Each Checksums field: the checksum, size and name of every listed file.
for sum in md5 sha1 sha256; do
    check "record: Checksums-${sum^} names every listed file" \
        "$(cd "$packages" && for file in "${listed[@]}"; do
            echo "$("${sum}sum" <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
        done | sort -k3)" "$(field "Checksums-${sum^}" | grep . | sort -k3)"
done

# Debian's base and build-essential, and every package that the builds
# need, at the version installed here, which made the packages.
depends=$(field Installed-Build-Depends)
mapfile -t needed <"$source_dir/packaging/build-depends"
for package in base-files build-essential dpkg-dev libc6-dev "${needed[@]}"; do
    # The machine's copy, where other architectures have theirs (libc6-dev).
    # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
    line="$package (= $(dpkg-query -W -f='${Architecture} ${Version}\n' "$package" |
        awk -v machine="$machine" '$1 == machine || $1 == "all" {print $2}'))"
    check_that "record: Installed-Build-Depends names $line" grep -qxF -e "$line" -e "$line," <<<"$depends"
done

# The .origin file: the commit that the packages were built from, and
# what the program of every package carries.
commit=$(git -C "$source_dir" rev-parse HEAD)
[[ -z $(git -C "$source_dir" status --porcelain --untracked-files=no) ]] || commit+=" with uncommitted changes"
check ".origin: the commit" "Commit: $commit" "$(head -n 1 "$origin")"
check ".origin: Static-Built-Using names every package" \
    "$(printf '%s\n' "${listed[@]}" | grep -vxF "${origin##*/}")" \
    "$(sed -n 's/^ \([^:]*\): .*([^)]*)$/\1/p' "$origin")"

# packaging/check_buildinfo.sh on made-up records, each of an architecture
# and of packages at versions. This machine has dpkg, of its own
# architecture, at its version.
# shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
dpkg_version=$(dpkg-query -W -f='${Version}' dpkg)
# checked ARCHITECTURE DEPENDS: what the check says of such a record, and
# its exit status.
checked() {
    printf 'Format: 1.0\nSource: fixture\nBuild-Architecture: %s\nInstalled-Build-Depends:\n %s\n' "$1" "$2" \
        >"$tmp/fixture.buildinfo"
    bash "$source_dir/packaging/check_buildinfo.sh" "$tmp/fixture.buildinfo"
    echo "status $?"
}
other=s390x
[[ $machine != s390x ]] || other=amd64
cases=(
    "the same packages|$machine|dpkg (= $dpkg_version),
 dpkg:$machine (= $dpkg_version)|same
status 0"
    "another version|$machine|dpkg (= 0-another),
 dpkg:$machine (= $dpkg_version)|differs: dpkg 0-another in the record, $dpkg_version here
status 1"
    "a package of another architecture|$machine|dpkg:$other (= $dpkg_version)|differs: dpkg:$other $dpkg_version in the record, not installed here
status 1"
    "a package not installed|$machine|no-such-package-here (= 1)|differs: no-such-package-here 1 in the record, not installed here
status 1"
    "another machine|$other|dpkg (= $dpkg_version)|differs: the architecture, $other in the record, $machine here
status 1"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' what architecture depends expected <<<"$entry" || true
    check "check: $what" "${expected%$'\n'}" "$(checked "$architecture" "$depends")"
done

finish

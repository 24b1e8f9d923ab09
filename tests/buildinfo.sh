# The records of the package build in PACKAGE_DIR: dpkg-buildpackage's
# NAME_ARCH.buildinfo of each .deb, and NAME_static.buildinfo of the
# tarballs, the zip and the .origin file beside them. dpkg's parser reads
# each. Each has Debian's fields of a binary build; a .deb's Architecture
# is its own. The three Checksums fields of all of them name every file
# that SHA256SUMS lists, each once. Installed-Build-Depends names every
# package of debian/control's Build-Depends, at its installed version: the
# static record those of the build profile pkg.PACKAGE.all too. The
# .origin file names the commit and what each package's program carries.
# packaging/check_buildinfo.sh names each package whose version differs,
# on made-up records.
#   bash tests/buildinfo.sh PACKAGE_DIR SOURCE_DIR VERSION NAME
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

packages=$1 source_dir=$2 version=$3 name=$4 package=${4%_"$3"}
machine=$(dpkg --print-architecture)
origin=$packages/${name}_$machine.origin
mapfile -t listed < <(bash "$source_dir/tools/package_list.sh" "$packages")
records=("${name}_static.buildinfo")
mapfile -t -O 1 records < <(printf '%s\n' "${listed[@]}" | sed -n 's/\.deb$/.buildinfo/p')

# field RECORD NAME: the field NAME of RECORD, as dpkg's parser reads it:
# it writes each field of the record to a file of its own, once.
field() {
    if [[ ! -d $tmp/fields/$1 ]]; then
        mkdir -p "$tmp/fields/$1"
        perl -MDpkg::Control -e '
            my $record = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
            $record->load($ARGV[0]);
            for my $name (keys %$record) {
                open(my $file, ">", "$ARGV[1]/$name") or die;
                print $file $record->{$name}, "\n";
            }' "$packages/$1" "$tmp/fields/$1" || return
    fi
    cat "$tmp/fields/$1/$2" 2>/dev/null || echo
}
# build_depends [PROFILE]: the packages of debian/control's Build-Depends,
# a name a line, with those of PROFILE.
build_depends() {
    perl -MDpkg::Control::Info -MDpkg::Deps -e '
        my $deps = deps_parse(Dpkg::Control::Info->new($ARGV[0])->get_source->{"Build-Depends"},
            build_dep => 1, reduce_restrictions => 1, build_profiles => [@ARGV[1 .. $#ARGV]]);
        deps_iterate($deps, sub { print $_[0]{package}, "\n" });' "$source_dir/debian/control" "$@"
}
# The machine's copy of each package, where other architectures have
# theirs (libc6-dev).
# shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
versions=$(dpkg-query -W -f='${Package} ${Architecture} ${Version}\n' |
    awk -v machine="$machine" '$2 == machine || $2 == "all" {print $1, $3}')
for record in "${records[@]}"; do
    check "$record: dpkg's parser reads it" 0 "$(field "$record" Format >/dev/null; echo $?)"
    for entry in "Format|1.0" "Source|$package" "Binary|$package" "Version|$version" \
        "Build-Origin|Debian" "Build-Architecture|$machine"; do
        check "$record: ${entry%%|*}" "${entry#*|}" "$(field "$record" "${entry%%|*}")"
    done
    build_date=$(field "$record" Build-Date)
    check_that "$record: Build-Date is a date" date -d "${build_date:-none}"
    check "$record: Environment names SOURCE_DATE_EPOCH" 1 \
        "$(field "$record" Environment | grep -c '^SOURCE_DATE_EPOCH="[0-9]*"$')"
    profile=()
    architecture=${record%.buildinfo} architecture=${architecture##*_}
    if [[ $architecture == static ]]; then
        profile=("pkg.$package.all")
    else
        check "$record: Architecture" "$architecture" "$(field "$record" Architecture)"
    fi
    # Debian's base and build-essential, and every package that the
    # build needs, at the version installed here, which made the packages.
    depends=$(field "$record" Installed-Build-Depends)
    for needed in base-files build-essential dpkg-dev libc6-dev $(build_depends "${profile[@]}"); do
        [[ $needed != debhelper-compat ]] || needed=debhelper # which provides it
        line="$needed (= $(awk -v name="$needed" '$1 == name {print $2}' <<<"$versions"))"
        check_that "$record: Installed-Build-Depends names $line" grep -qxF -e "$line" -e "$line," <<<"$depends"
    done
done

# The Checksums fields of the records: the checksum, size and name of every
# listed file, each once.
for sum in md5 sha1 sha256; do
    check "records: Checksums-${sum^} name every listed file" \
        "$(cd "$packages" && for file in "${listed[@]}"; do
            echo "$("${sum}sum" <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
        done | sort -k3)" "$(for record in "${records[@]}"; do field "$record" "Checksums-${sum^}"; done | grep . | sort -k3)"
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
# fixture NAME ARCHITECTURE DEPENDS: a record of such a build, NAME.
fixture() {
    printf 'Format: 1.0\nSource: fixture\nBuild-Architecture: %s\nInstalled-Build-Depends:\n %s\n' "$2" "$3" \
        >"$tmp/$1.buildinfo"
}
# checked ARCHITECTURE DEPENDS [OTHER]: what the check says of such a
# record, against OTHER's build if named, and its exit status.
checked() {
    fixture fixture "$1" "$2"
    bash "$source_dir/packaging/check_buildinfo.sh" "$tmp/fixture.buildinfo" ${3:+"$tmp/$3.buildinfo"}
    echo "status $?"
}
other=s390x
[[ $machine != s390x ]] || other=amd64
# The record of another build, which has dpkg:arm64 beside dpkg.
fixture other "$other" "dpkg (= 2),
 dpkg:arm64 (= 3)"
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
    "another build, the same|$other|dpkg (= 2),
 dpkg:arm64 (= 3)|same
status 0|other"
    "another build, another version|$other|dpkg (= 2),
 dpkg:arm64 (= 2)|differs: dpkg:arm64 2 in the record, 3 here
status 1|other"
    "another build, another machine|$machine|dpkg (= 2)|differs: the architecture, $machine in the record, $other here
status 1|other"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' what architecture depends expected against <<<"$entry" || true
    against=${against%$'\n'} expected=${expected%$'\n'}
    check "check: $what" "$expected" "$(checked "$architecture" "$depends" "$against")"
done

finish

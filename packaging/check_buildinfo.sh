#!/bin/bash
# Compares this machine with RECORD, the .buildinfo of a package build.
# Says "same" if the machine is of the record's Build-Architecture and
# has every package of its Installed-Build-Depends at the version
# recorded, so that the same commit builds the same packages here.
# Otherwise it names each Debian package whose version differs (or the
# architecture), a line each: "differs: PACKAGE VERSION in the record,
# VERSION here". Exit status 0 or 1. With OTHER, the record of another
# build, it compares that build, as OTHER names it, instead of the machine.
#   bash packaging/check_buildinfo.sh RECORD [OTHER]
set -euo pipefail
machine=$(dpkg --print-architecture)
# dpkg's own parser reads the record: its Build-Architecture, then
# "PACKAGE VERSION" a line, PACKAGE with its architecture (libc6:arm64)
# where the record gives one.
recorded() {
    perl -MDpkg::Control -MDpkg::Deps -e '
    my $record = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
    $record->load($ARGV[0]);
    print $record->{"Build-Architecture"}, "\n";
    deps_iterate(deps_parse($record->{"Installed-Build-Depends"}), sub {
        print $_[0]{package}, $_[0]{archqual} ? ":$_[0]{archqual}" : "", " $_[0]{version}\n";
    });' "$1"
}
recorded=$(recorded "$1")
# Each installed package's version, by its name and architecture and, for
# the machine's architecture and "all", by its name alone.
declare -A installed=()
if (($# > 1)); then
    {
        read -r machine
        while read -r package version; do installed[$package]=$version; done
    } < <(recorded "$2")
else
    # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
    while read -r status package architecture version; do
        [[ $status == ?i ]] || continue # installed, held or not
        installed[$package:$architecture]=$version
        [[ $architecture != "$machine" && $architecture != all ]] || installed[$package]=$version
    done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Architecture} ${Version}\n')
fi
differ=0
{
    read -r architecture
    if [[ $architecture != "$machine" ]]; then
        echo "differs: the architecture, $architecture in the record, $machine here"
        differ=1
    fi
    while read -r package version; do
        here=${installed[$package]-}
        if [[ $here != "$version" ]]; then
            echo "differs: $package $version in the record, ${here:-not installed} here"
            differ=1
        fi
    done
} <<<"$recorded"
((differ == 0)) || exit 1
echo same

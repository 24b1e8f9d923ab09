#!/bin/bash
# Prints what a program's link took from outside the build, as the
# linker's map, MAP, names it: every object, and every archive that gave
# members. A symbolic link in the build, such as the static program's start
# file, stands for the file that the link leads to. Each line is
# "PACKAGE: FILE", where PACKAGE is the Debian package that installed FILE,
# with its architecture where dpkg gives one (libc6-dev:arm64): a package
# may be installed for several. With --sources, the script prints instead
# one line of the Debian source packages of those packages, as Debian's
# Static-Built-Using names them: "SOURCE (= VERSION), ...". A package whose
# version is not its source's, but for a binNMU's +bN, is named as itself,
# "PACKAGE (= VERSION)": a cross toolchain's package is such a one, and
# its source's version does not say which release of the code it holds. A
# file that no package owns is an error.
#   bash packaging/linked_in.sh MAP BUILD_DIR [--sources]
set -euo pipefail
# shellcheck source=english.sh
source "$(dirname "$0")/english.sh"
map=$1 build=$(cd "$2" && pwd)

# The map names a file once for each section taken from it: each is read
# once.
owners=$(grep -oE '(^|[[:space:]])/[^[:space:]():]+\.(o\b|a\()' "$map" | sed 's/^[[:space:]]*//; s/($//' | sort -u |
    xargs -r realpath -s | while read -r file; do
        if [[ $file == "$build/"* && -L $file ]]; then realpath "$file"; else echo "$file"; fi
    done | grep -v "^$build/" | sort -u |
    xargs -r dpkg-query -S | sort)
if [[ ${3:-} != --sources ]]; then
    echo "$owners"
    exit
fi
# shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
awk -F': ' '{print $1}' <<<"$owners" | sort -u |
    xargs -r dpkg-query -W -f='${Package} ${Version} ${source:Package} ${source:Version}\n' |
    awk '{version = $2; sub(/\+b[0-9]+$/, "", version); print version == $4 ? $3 " (= " $4 ")" : $1 " (= " $2 ")"}' |
    sort -u | paste -sd, | sed 's/,/, /g'

#!/bin/bash
# Prints what a program's link took from outside the build, as the
# linker's map, MAP, names it: every object, and every archive that gave
# members. A symbolic link in the build, such as the static program's start
# file, stands for the file that the link leads to. Each line is
# "PACKAGE: FILE", where PACKAGE is the Debian package that installed FILE.
# With --sources, the script prints instead one line of the Debian source
# packages of those packages, as Debian's Static-Built-Using names them:
# "SOURCE (= VERSION), ...". A file that no package owns is an error.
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
    xargs -r dpkg-query -S | sed 's/:[a-z0-9]*: /: /' | sort)
if [[ ${3:-} != --sources ]]; then
    echo "$owners"
    exit
fi
# shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
cut -d: -f1 <<<"$owners" | sort -u | xargs -r dpkg-query -W -f='${source:Package} (= ${source:Version})\n' |
    sort -u | paste -sd, | sed 's/,/, /g'

#!/bin/bash
# Writes the notices for the code of other projects that a statically
# linked square_table carries. The linker's map, MAP, names every file
# outside the build that the link took code from (packaging/linked_in.sh).
# For each Debian package that installed such a file, the notices give the
# files, the package's source and version, and its copyright file as Debian
# ships it. Then they give the full text of each licence in
# /usr/share/common-licenses that those copyright files name.
#   bash packaging/notices.sh MAP BUILD_DIR HOMEPAGE
set -euo pipefail
# shellcheck source=english.sh
source "$(dirname "$0")/english.sh"
map=$1 build=$(cd "$2" && pwd) homepage=$3

# The files, and the packages that own them ("package: file" a line).
owners=$(bash "$(dirname "$0")/linked_in.sh" "$map" "$build")
packages=$(awk -F': ' '{print $1}' <<<"$owners" | sort -u)

cat <<EOF
Notices for the code of other projects in this square_table

square_table is linked statically: besides its own code, under the licence
in LICENSE, its program holds code that the linker took from the files
below, which these Debian packages installed. Each package's copyright file
follows as Debian ships it, then the full text of every licence that they
name.

Where a part is under the GNU Lesser General Public License (the GNU C
Library and the MinGW-w64 runtime among them), its terms for a work linked
with the library are met thus: the whole source of square_table is public
($homepage), with the commands that build it, so anyone can link it again
with a changed version of the library; the library's own source, as built
here, is the Debian source package named below, of the version named, at
https://snapshot.debian.org/package/SOURCE/VERSION/.
EOF

licences=()
for package in $packages; do
    echo
    # Named without the architecture (libc6-dev, not libc6-dev:arm64), but
    # asked of dpkg with it, since a package may be installed for several.
    echo "=== ${package%:*} $(dpkg-query -W -f='${Version} (source ${source:Package} ${source:Version})' "$package")"
    sed -n "s|^$package: |  |p" <<<"$owners"
    echo
    copyright=/usr/share/doc/${package%:*}/copyright
    cat "$copyright"
    mapfile -t -O "${#licences[@]}" licences < <(grep -oE '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]' "$copyright")
done
for licence in $(printf '%s\n' "${licences[@]}" | sort -u); do
    if [[ -f $licence ]]; then
        echo
        echo "=== $licence"
        echo
        cat "$licence"
    fi
done

#!/bin/sh
# Runs a Windows program under a wine of its own under DIR, whatever the
# caller's environment holds or lacks. The wine prefix is DIR/prefix, the
# runtime folder is DIR/runtime, and wine's own messages are off. This is a
# POSIX shell script because bash, before it runs the first line, warns on
# standard error of a locale in LC_ALL that is not installed.
#   tests/wine.sh DIR PROGRAM [ARGUMENT...]
#   tests/wine.sh DIR --init     makes the prefix
#   tests/wine.sh DIR --wait     waits until wine's server has ended, and
#                                removes the folder of its socket
set -eu
dir=$1
shift

# wine_tool NAME: wine's program NAME, from PATH or, where the release keeps it
# outside PATH (Debian 12: /usr/lib/wine), from dpkg's list of files.
wine_tool() {
    command -v "$1" && return
    for path in $(dpkg-query -S "*/$1" 2>/dev/null | sed -n "s|^.*: \(/.*/$1\)$|\1|p"); do
        if [ -f "$path" ] && [ -x "$path" ]; then
            echo "$path"
            return
        fi
    done
    return 1
}

mkdir -p "$dir/prefix" "$dir/runtime"
chmod 0700 "$dir/runtime"
export WINEPREFIX="$dir/prefix" XDG_RUNTIME_DIR="$dir/runtime" WINEDEBUG=-all
# Wine runs without TMPDIR: given one, Debian 13's wine 10 aborts at start
# (free(): invalid pointer), and Debian 12's wine 8 makes the folder of its
# server's socket in whichever TMPDIR each of its processes has. Nor
# WINEARCH: win32 would make a 32-bit prefix, where the program cannot run.
unset TMPDIR WINEARCH
# end_server: waits until wine's server has ended. Debian's wine puts the
# server's socket in /run/user/UID/wine/server-DEV-INODE, named for the
# prefix's device and inode in hex, or, where no /run/user/UID exists, as on
# a CI machine, in /tmp/wine-XXXXXX/server-DEV-INODE, and leaves it there:
# it goes too.
end_server() {
    "$(wine_tool wineserver)" --wait
    server=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    rm -rf "/run/user/$(id -u)/wine/$server"
    for folder in /tmp/wine-*/"$server"; do
        if [ -d "$folder" ]; then
            rm -rf "$folder"
            rmdir "${folder%/*}" 2>/dev/null || :
        fi
    done
}
if [ "$1" = --wait ]; then
    end_server
    exit 0
fi
wine=$(wine_tool wine64 || wine_tool wine) || true
: "${wine:?is not installed (Debian: apt install wine64)}"
if [ "$1" = --init ]; then
    # wineboot makes the prefix. Making a new one, it has failed before it
    # started anything ("wine: could not load kernel32.dll, status
    # c0000135", once in 40 new prefixes on a loaded machine). Where it
    # fails, the failure is said, wine's server and the half-made prefix go,
    # and wineboot tries again from nothing: three tries in all. The last
    # failure's prefix stays, to be looked at. ctest shows what a test said
    # when it passed in Testing/Temporary/LastTest.log.
    tries=3 try=1
    while :; do
        if "$wine" wineboot --init; then
            exit 0
        else
            status=$?
        fi
        echo "wine.sh: wineboot could not make the prefix (status $status, try $try of $tries)" >&2
        [ "$try" -lt "$tries" ] || exit "$status"
        "$(wine_tool wineserver)" --kill || :
        end_server
        rm -rf "$dir/prefix"
        mkdir "$dir/prefix"
        try=$((try + 1))
    done
fi
exec "$wine" "$@"

#!/bin/bash
# Reads the table of Linux targets (cmake/linux-targets.txt) and prints
# each target on a line of its own, five fields separated by a tab: the
# GNU triplet, the Debian architecture, qemu-user's name for the
# processor, the machine as readelf names it, and the Debian package of
# the cross compiler, g++-TRIPLET with each _ of the triplet as a -, since
# Debian's names have no _ (g++-x86-64-linux-gnu).
# In the table, fields are separated by spaces or tabs, and the machine is
# the rest of the line, its words printed one space apart. The triplet is
# words of lower-case letters, digits and _, joined by hyphens. The
# architecture and the qemu name are one such word each. readelf spells a
# machine with capitals (Intel 80386), so a machine's first word cannot
# stand in for a missing field. A # starts a comment to the end of the line,
# and blank lines are passed over. A line with a field missing is an error
# that names the table and the line, and then nothing is printed.
#   bash tools/linux_targets.sh TABLE
set -euo pipefail
awk -v table="$1" '
    BEGIN { split("triplet,architecture,qemu name", names, ",") }
    { sub(/#.*/, "") }
    NF == 0 { next }
    NF < 4 {
        printf "%s:%d: a target needs 4 fields (triplet, architecture, qemu name, machine), this line has %d\n",
            table, NR, NF > "/dev/stderr"
        failed = 1
        next
    }
    {
        field = 0
        if ($1 !~ /^[a-z0-9_]+(-[a-z0-9_]+)+$/) field = 1
        else if ($2 !~ /^[a-z0-9_]+$/) field = 2
        else if ($3 !~ /^[a-z0-9_]+$/) field = 3
        if (field) {
            printf "%s:%d: a field is missing or wrong: %s is no %s\n", table, NR, $field, names[field] > "/dev/stderr"
            failed = 1
            next
        }
    }
    {
        machine = $4
        for (i = 5; i <= NF; i++) machine = machine " " $i
        compiler = "g++-" $1
        gsub(/_/, "-", compiler)
        targets = targets $1 "\t" $2 "\t" $3 "\t" machine "\t" compiler "\n"
    }
    END {
        if (failed) exit 1
        printf "%s", targets
    }
' "$1"

# A locale whose numbers group their digits changes nothing: the table keeps
# the classic format, so 10000 is never written as 10.000.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# Build a German locale in the temporary folder; no root is needed.
# localedef may warn about the character map, so its status is not used:
# the grouping check below says whether the locale works.
localedef -i de_DE -f UTF-8 "$tmp/de_DE.UTF-8" >/dev/null 2>&1
german=(env LOCPATH="$tmp" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8)

# Without this, the test would prove nothing.
check "the German locale groups digits" "10.000" \
    "$("${german[@]}" /usr/bin/printf "%'d" 10000)"

run "${german[@]}" "${program[@]}" </dev/null
check_table "German locale"

finish

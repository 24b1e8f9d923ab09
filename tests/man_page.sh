# The manual page that the build makes renders without a single warning
# and names the version and date of the latest changelog entry.
#   bash tests/man_page.sh PATH/TO/square_table BUILD_DIR VERSION DATE
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

page=$2/square_table.1 version=$3 date=$4

check_man_page "square_table.1" "$page"
for section in "${manual_sections[@]}"; do
    check_that "section $section" grep -q "^$section\$" "$tmp/rendered"
done
check_that "names version $version and date $date" \
    grep -qE "^square_table $version +$date +SQUARE_TABLE\(1\)$" "$tmp/rendered"

finish

# The manual page renders without a single warning and names the version
# that is built.
#   bash tests/man_page.sh PATH/TO/square_table PROJECT_VERSION
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

page=$(dirname "$0")/../doc/square_table.1
version=$2

check_man_page "doc/square_table.1" "$page"
for section in "${manual_sections[@]}"; do
    check_that "section $section" grep -q "^$section\$" "$tmp/rendered"
done
check_that "names version $version" grep -q "square_table $version" "$tmp/rendered"

finish

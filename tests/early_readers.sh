# The checker of early readers, early_readers.py, on its fixtures in
# early_readers/: it reports every line of bad.sh that ends in the comment
# "bad", each once, and no other; nothing in good.sh, whose pipes only look
# like those, nor in no_pipefail.sh, which does not set pipefail; and its
# exit status says whether it reported any.
#   bash tests/early_readers.sh SOURCE_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

checker=$1/tests/early_readers.py
cd "$1/tests/early_readers" || exit 1

run python3 "$checker" bad.sh
check "bad.sh: exit status" 1 "$status"
check "bad.sh: standard error" "" "$(cat "$tmp/err")"
check "bad.sh: the lines reported are those marked bad" \
    "$(grep -n '# bad$' bad.sh | cut -d: -f1)" "$(cut -d: -f2 "$tmp/out")"
check "bad.sh: each report's form" "" \
    "$(grep -vE '^bad\.sh:[0-9]+: pipe into (head|e?grep|g?awk|sed), which may stop before the writer ends \(pipefail\)$' \
        "$tmp/out")"

for script in good.sh no_pipefail.sh; do
    run python3 "$checker" "$script"
    check "$script: exit status" 0 "$status"
    check "$script: no report" "" "$(cat "$tmp/out" "$tmp/err")"
done

run python3 "$checker" good.sh bad.sh no_pipefail.sh
check "three scripts: exit status" 1 "$status"
check "three scripts: the reports of bad.sh" "$(grep -c '# bad$' bad.sh)" "$(grep -c "^bad\.sh:" "$tmp/out")"
check "three scripts: no other report" "" "$(grep -v "^bad\.sh:" "$tmp/out")"

run python3 "$checker"
check "no script: exit status" 0 "$status"
check "no script: no report" "" "$(cat "$tmp/out" "$tmp/err")"

finish

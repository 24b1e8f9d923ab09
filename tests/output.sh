# The table itself: the exact bytes, whatever the arguments, standard input
# or environment, with nothing on standard error and exit status 0.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# Arguments are ignored, whatever they look like.
argument_lists=(
    ""
    "--help"
    "--version"
    "-n 5"
    "- -- 7"
    "/dev/null $(printf 'x%.0s' {1..4000})"
)
for arguments in "${argument_lists[@]}"; do
    # Word splitting is wanted here: each entry is a list of arguments.
    # shellcheck disable=SC2086
    run "${program[@]}" $arguments </dev/null
    check_table "arguments [${arguments:0:20}]"
done
run "${program[@]}" "" "" </dev/null
check_table "two empty arguments"

# Standard input is never read: the program finishes whether it is closed,
# empty, or a pipe that never delivers and never closes (a FIFO opened for
# reading and writing, so that it always has a writer).
run "${program[@]}" <&-
check_table "standard input closed"
run "${program[@]}" </dev/null
check_table "standard input empty"
# A program that waited for it would never end: after a minute, far more
# than a start under wine or qemu takes even on a loaded machine, it is
# stopped, and the case fails on its status.
mkfifo "$tmp/silent"
exec {silent}<>"$tmp/silent"
run timeout 60 "${program[@]}" <&"$silent"
check_table "standard input a silent pipe"
exec {silent}>&-

# Nothing is taken from the environment, not even an empty one.
run env -i "${program[@]}" </dev/null
check_table "empty environment"

finish

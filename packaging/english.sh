# shellcheck shell=bash
# Sourced by the scripts that read dpkg's words: its messages in English,
# which only the C locale ensures, since gettext honours LANGUAGE over any
# other locale.
export LC_ALL=C
unset LANGUAGE

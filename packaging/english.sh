# shellcheck shell=bash
# Sourced by the scripts that read dpkg's messages, to have the messages in
# English. Only the C locale ensures English, since gettext honours
# LANGUAGE over any other locale.
export LC_ALL=C
unset LANGUAGE

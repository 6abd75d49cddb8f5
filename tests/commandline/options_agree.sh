#!/usr/bin/env bash
# pelkin-find's --help and its manual page list the same options, in the same forms,
# with the same arguments:  options_agree.sh PELKIN_FIND MANUAL_PAGE
set -euo pipefail
source "$(dirname "$0")/options.sh"

help=$(help_options "$1" | sort)
manual=$(manual_options "$2" | sort)
if [[ -z $help ]]; then
    echo "no option found in $1 --help" >&2
    exit 1
fi
if [[ $help != "$manual" ]]; then
    echo "--help and the manual page list different options (< --help, > manual):" >&2
    diff <(echo "$help") <(echo "$manual") >&2 || true
    exit 1
fi
echo "$(wc -l <<<"$help") options agree: $(tr '\n' ' ' <<<"$help")"

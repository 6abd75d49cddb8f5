#!/usr/bin/env bash
# Each manual page renders without a single warning, both through man (as lintian
# checks it) and through groff with every warning on:  manual_renders.sh PAGE...
set -euo pipefail
export LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80
status=0
for page in "$@"; do
    warnings=$( { man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null; } 2>&1 )$'\n'
    warnings+=$( { groff -ww -z -man -Tutf8 "$page"; } 2>&1 )
    warnings=${warnings#$'\n'}
    if [[ -n $warnings ]]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    else
        echo "$page: no warning"
    fi
done
exit $status

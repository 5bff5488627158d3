#!/usr/bin/env bash
# The browse frame's probe (tests/probes/qv_browse.cpp) instantiates every template the frame's
# headers declare, so none of their code escapes the link with the frame alone: each class or
# function template of app/browse/*.h (members too) is named in an explicit instantiation there.
# Also run on a header made here with a template the probe lacks, which must be missed.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
probe="$root/tests/probes/qv_browse.cpp"

# The names of the templates a header declares: the class after "template <...>", or the function
# (constructor) whose parameter list follows, the declaration read across its next line.
template_names() {
    awk '
        pending { line = line " " $0; pending = 0; report(line); next }
        /^[[:space:]]*template[[:space:]]*</ {
            line = $0
            if (line ~ />[[:space:]]*$/) { pending = 1; next }
            report(line)
        }
        function report(l,    rest) {
            rest = l
            sub(/^[[:space:]]*template[[:space:]]*<[^>]*(<[^>]*>[^>]*)*>[[:space:]]*/, "", rest)
            if (match(rest, /^(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*/)) {
                rest = substr(rest, RSTART, RLENGTH); sub(/^(class|struct)[[:space:]]+/, "", rest); print rest
                return
            }
            if (match(rest, /[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(/)) {
                rest = substr(rest, RSTART, RLENGTH); sub(/[[:space:]]*\($/, "", rest); print rest
            }
        }' "$@" | sort -u
}

# Names of templates in the headers that no explicit instantiation of the probe names.
missing() {
    local probe=$1
    shift
    local name
    for name in $(template_names "$@"); do
        grep -E "^template [^<]" "$probe" | grep -qw -- "$name" || echo "$name"
    done
}

failures=0
names=$(template_names "$root"/app/browse/*.h | tr '\n' ' ')
[ -n "$names" ] || { echo "FAIL: no templates found in app/browse"; failures=$((failures + 1)); }
lacking=$(missing "$probe" "$root"/app/browse/*.h)
if [ -n "$lacking" ]; then
    echo "FAIL: tests/probes/qv_browse.cpp instantiates no" $lacking
    failures=$((failures + 1))
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'template <class Pane>\nclass NewFrame {};\ntemplate <class T> void newFrameStep(T t) {}\n' >"$scratch/new.h"
lacking=$(missing "$probe" "$scratch/new.h" | tr '\n' ' ')
if [ "$lacking" != "NewFrame newFrameStep " ]; then
    echo "FAIL: a new header's templates were not missed: '$lacking'"
    failures=$((failures + 1))
fi

echo "templates: $names; $failures failed"
[ "$failures" -eq 0 ]

#!/bin/bash
# Every link of the project: probelink.sh <layer|-> <link command...>, run in the build folder. The
# linker's own record of what it loaded (GNU ld's trace) is kept as linktraces/<output>.inputs
# there (not beside the output: a staged folder holds only what is shipped), real paths one a
# line, for check-layers.sh --build: what it judges is what was linked, however it was spelled
# (a path, -l, --library, a response file, an option of any form). For a layer's probe a failed
# link names the file that defines each function calling out, and an undefined weak reference is
# refused as any other: a weak call upward links, and fails at run time.
layer=$1
shift
out=a.out
prev=""
for arg in "$@"; do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
done
# Last on the line, so no option given before (an --unresolved-symbols=ignore-all, a -z undefs, a
# --warn-unresolved-symbols, a probe's --gc-sections that drops the calls) turns the checks off.
checks=-Wl,--no-undefined,--unresolved-symbols=report-all,--error-unresolved-symbols
[ "$layer" = - ] || checks+=,--no-gc-sections
log=$(mktemp)
trap 'rm -f "$log" "$log.trace"' EXIT
if "$@" "$checks" -Wl,--trace >"$log.trace" 2>"$log"; then
    cat "$log" >&2
    trace=linktraces/$(realpath -m --relative-to=. -- "$out").inputs
    mkdir -p -- "$(dirname -- "$trace")"
    grep -v '^/usr/bin/ld: mode' "$log.trace" | sort -u | xargs -r -d '\n' realpath -m -- >"$trace"
    [ "$layer" = - ] && exit 0
    # The toolchain's own weak references (versioned ones of the system's libraries) excepted.
    nm -C "$out" | sed -n 's/^ *[wv] //p' | grep -vE '@|^_ITM_|^__gmon_start__$' |
        sed "s/^/probe_$layer: undefined weak reference to /" >"$log"
    [ -s "$log" ] || exit 0
    cat "$log" >&2
    rm -f "$out"
else
    cat "$log" >&2
    [ "$layer" = - ] && exit 1
    sed -n "s/^.*: \([^ :]*\.o\): in function \`\(.*\)':\$/\1\t\2/p" "$log" | sort -u | while IFS=$'\t' read -r object function; do
        place=$(nm -C -l "$object" 2>/dev/null | awk -F'\t' -v f="$function" '{ s = $1; sub(/^[0-9a-f]* [A-Za-z] /, "", s) } s == f { print $2; exit }')
        [ -n "$place" ] && echo "probe_$layer: $function, defined at $place, calls into a layer $layer does not link" >&2
    done
fi
echo "probe_$layer: $layer with only the layers it links leaves the undefined references above: a call from it," \
    "an inline function or a template of its headers into a layer above it (see README, Layout)" >&2
exit 1

#!/bin/bash
# The link of a layer's probe: probelink.sh <library> <link command...>. When it fails, the
# linker's undefined references are calls out of the library, its headers' inline functions or its
# templates into a layer it does not link, that is one above it. The linker places a reference
# from an inline function emitted at the end of a source at that source's last line, so the file
# that defines each function named is read from the object's own debug lines and named here.
library=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>"$out" && { cat "$out" >&2; exit 0; }
cat "$out" >&2
sed -n "s/^.*: \([^ :]*\.o\): in function \`\(.*\)':\$/\1\t\2/p" "$out" | sort -u | while IFS=$'\t' read -r object function; do
    place=$(nm -C -l "$object" 2>/dev/null | awk -F'\t' -v f="$function" '{ s = $1; sub(/^[0-9a-f]* [A-Za-z] /, "", s) } s == f { print $2; exit }')
    [ -n "$place" ] && echo "probe_$library: $function, defined at $place, calls into a layer $library does not link" >&2
done
echo "probe_$library: $library with only the layers it links leaves the undefined references above: a call from it," \
    "an inline function or a template of its headers into a layer above it (see README, Layout)" >&2
exit 1

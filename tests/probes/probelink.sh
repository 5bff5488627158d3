#!/bin/bash
# The link of a layer's probe: probelink.sh <library> <link command...>. When it fails, the
# linker's undefined references are calls out of the library, its headers' inline functions or its
# templates into a layer it does not link, that is one above it. A reference from the source that
# includes every header of the layer is placed by the linker at the line that includes the header
# holding the call, which is named here.
library=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>"$out" && { cat "$out" >&2; exit 0; }
cat "$out" >&2
grep -oE '[^ ]*_headers\.cpp:[0-9]+' "$out" | sort -u | while IFS=: read -r file line; do
    header=$(sed -n "${line}s/^#include \"\(.*\)\"$/\1/p" "$file" 2>/dev/null)
    [ -n "$header" ] && echo "probe_$library: the undefined reference at $file:$line is made in $header" >&2
done
echo "probe_$library: $library with only the layers it links leaves the undefined references above: a call from it," \
    "an inline function or a template of its headers into a layer above it (see README, Layout)" >&2
exit 1

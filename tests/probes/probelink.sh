#!/bin/sh
# The link of a layer's probe: probelink.sh <library> <link command...>. When it fails, the
# linker's undefined references above are calls out of the library, its headers' inline functions
# or its templates into a layer it does not link, that is one above it.
library=$1
shift
"$@" && exit 0
echo "probe_$library: $library with only the layers it links leaves the undefined references above: a call from it," \
    "an inline function or a template of its headers into a layer above it (see README, Layout)" >&2
exit 1

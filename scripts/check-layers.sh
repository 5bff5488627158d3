#!/usr/bin/env bash
# Fails when a folder includes one above it: a generic layer including a feature or the shell, a
# feature including the shell or a feature built after it, or a feature's widget-free core
# (*data, *query, mod*) including a widget layer. Arguments: the feature folders in build order.
# Every project include names its folder from the root, so the layer is read off the include.
#
#   scripts/check-layers.sh classes stamps contacts orders admin maintenance
set -euo pipefail
cd "$(dirname "$0")/.."
features="${*:-classes stamps contacts orders admin maintenance}"

git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' |
    grep -v '^tests/\|^bench/\|^screens/' |
    xargs grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    awk -v features="$features" '
    BEGIN {
        # tools 0, core 1, data 2, widgets and print 3 (side by side), browse 4, features 10 and
        # up in build order, the shell 100
        rank["tools"] = 0; rank["app/core"] = 1; rank["app/db"] = 2; rank["app/ui"] = 3
        rank["app/print"] = 3; rank["app/browse"] = 4; rank["app"] = 100; rank["app/dbbuilder"] = 100
        n = split(features, f, " ")
        for (i = 1; i <= n; i++) rank[f[i]] = 10 + i
        bad = 0
    }
    function layer(path,    parts, k) {
        k = split(path, parts, "/")
        if (parts[1] == "app") return k > 2 ? "app/" parts[2] : "app"
        return parts[1]
    }
    {
        colon = index($0, ":")
        file = substr($0, 1, colon - 1)
        inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
        if (inc ~ /\.moc$/) next
        from = layer(file)
        if (!(from in rank)) next
        if (inc !~ /\//) { print file ": \"" inc "\" does not name its folder"; bad = 1; next }
        to = layer(inc)
        if (!(to in rank)) { print file ": \"" inc "\" is outside the layers"; bad = 1; next }
        ok = 1
        if (from != to) {
            if (rank[to] >= rank[from]) ok = 0
            if (rank[from] == 3 && rank[to] == 3) ok = 0
            if (from == "app/print" && rank[to] >= 3) ok = 0
            if (from == "app/dbbuilder" && rank[to] > 2) ok = 0
        }
        base = file; sub(/^.*\//, "", base)
        if (rank[from] >= 10 && rank[from] < 100 && base ~ /^(mod.*|.*data|.*query)\.(h|cpp)$/ &&
            (to == "app/ui" || to == "app/browse"))
            ok = 0
        if (!ok) { print file ": includes \"" inc "\" from a layer it may not use"; bad = 1 }
    }
    END {
        if (!bad) print "layers: every include goes downwards"
        exit bad
    }'

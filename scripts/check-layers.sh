#!/usr/bin/env bash
# Fails when a folder includes one above it: a generic layer including a feature or the shell, a
# feature including the shell or a feature built after it, a feature's widget-free core (*data,
# *query, mod*) including a widget layer, or a feature's subfolder that is built as a library of
# its own (maintenance/import) including anything but the core and data layers and the subfolder
# libraries below it. Arguments: the feature folders in build order.
# Every project include names its folder from the root, so the layer is read off the include,
# whether it is written in quotes or in angle brackets, after "." and ".." are resolved.
#
#   scripts/check-layers.sh classes stamps contacts orders admin maintenance
set -euo pipefail
cd "$(dirname "$0")/.."
features="${*:-classes stamps contacts orders admin maintenance}"

files=$(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' | grep -v '^tests/\|^bench/\|^screens/' || true)

# The folders at the root and those of the layers: an include in angle brackets that starts with
# one of them is ours.
roots=$(printf '%s\n' $files | grep '/' | cut -d/ -f1 | sort -u | tr '\n' ' ')

# A feature's subfolder with a CMake file of its own is a library of its own. Among the subfolders
# of one feature, one that names another's library (qv_<name>) in its CMake file stands above it.
sublayers=""
for feature in $features; do
    for dir in "$feature"/*/; do
        [ -f "$dir/CMakeLists.txt" ] || continue
        dir=${dir%/}
        above=0
        for other in "$feature"/*/; do
            other=${other%/}
            [ "$other" != "$dir" ] && [ -f "$other/CMakeLists.txt" ] &&
                grep -qw "qv_${other##*/}" "$dir/CMakeLists.txt" && above=$((above + 1))
        done
        sublayers="$sublayers $dir:$above"
    done
done

[ -n "$files" ] || { echo "layers: no sources"; exit 0; }
printf '%s\n' $files |
    { xargs grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' || true; } |
    awk -v features="$features" -v roots="$roots" -v sublayers="$sublayers" '
    BEGIN {
        # tools 0, core 1, data 2, widgets and print 3 (side by side), browse 4, features 100 and
        # up in build order (the libraries of the subfolders of a feature just below it), the shell 1000
        rank["tools"] = 0; rank["app/core"] = 1; rank["app/db"] = 2; rank["app/ui"] = 3
        rank["app/print"] = 3; rank["app/browse"] = 4; rank["shell"] = 1000; rank["app/dbbuilder"] = 1000
        n = split(features, f, " ")
        for (i = 1; i <= n; i++) { rank[f[i]] = 100 + 10 * i; feature[f[i]] = 1 }
        n = split(sublayers, s, " ")
        for (i = 1; i <= n; i++) {
            split(s[i], kv, ":"); split(kv[1], fp, "/")
            rank[kv[1]] = rank[fp[1]] - 5 + kv[2]; sub_layer[kv[1]] = 1
        }
        n = split(roots, r, " ")
        for (i = 1; i <= n; i++) root[r[i]] = 1
        for (l in rank) { split(l, lp, "/"); root[lp[1]] = 1 }
        bad = 0
    }
    # The path with "." and ".." resolved; relative to the including file when it starts with one.
    function normalise(inc, file,    path, parts, k, i, stack, depth, out) {
        path = inc
        if (inc ~ /^\.\.?\//) { path = file; sub(/[^\/]*$/, "", path); path = path inc }
        k = split(path, parts, "/"); depth = 0
        for (i = 1; i <= k; i++) {
            if (parts[i] == "" || parts[i] == ".") continue
            if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
            stack[++depth] = parts[i]
        }
        out = ""
        for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
        return out
    }
    function layer(path,    parts, k) {
        k = split(path, parts, "/")
        if (parts[1] == "app") return k > 2 ? "app/" parts[2] : "app"
        if (k > 2 && ((parts[1] "/" parts[2]) in sub_layer)) return parts[1] "/" parts[2]
        return parts[1]
    }
    {
        colon = index($0, ":")
        file = substr($0, 1, colon - 1)
        line = substr($0, colon + 1)
        quoted = (line ~ /include[[:space:]]*"/)
        inc = line
        if (quoted) { sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc) }
        else { sub(/^[^<]*</, "", inc); sub(/>.*$/, "", inc) }
        if (inc ~ /\.moc$/) next
        from = layer(file)
        if (from == "app") { print file ": app/ holds only the layers, each in its own folder"; bad = 1; next }
        if (!(from in rank)) next
        if (!quoted) {
            # A system or library header, unless it starts with one of our folders.
            split(inc, first, "/")
            if (inc !~ /\// || !(first[1] in root)) next
        }
        if (inc !~ /\//) { print file ": \"" inc "\" does not name its folder"; bad = 1; next }
        if (inc ~ /^\.\.?\//) { print file ": \"" inc "\" does not name its folder from the root"; bad = 1 }
        path = normalise(inc, file)
        if (path == "") { print file ": \"" inc "\" leaves the project"; bad = 1; next }
        to = layer(path)
        if (!(to in rank)) { print file ": \"" inc "\" is outside the layers"; bad = 1; next }
        ok = 1
        if (from != to) {
            if (rank[to] >= rank[from]) ok = 0
            if (rank[from] == 3 && rank[to] == 3) ok = 0
            if (from == "app/print" && rank[to] >= 3) ok = 0
            if (from == "app/dbbuilder" && rank[to] > 2) ok = 0
            # A feature subfolder library is widget-free: it stands on the core and data layers
            # and on the subfolder libraries below it, never on the windows of a feature.
            if ((from in sub_layer) && rank[to] > 2 && !(to in sub_layer)) ok = 0
        }
        base = file; sub(/^.*\//, "", base)
        if ((from in feature) && base ~ /^(mod.*|.*data|.*query)\.(h|cpp)$/ &&
            (to == "app/ui" || to == "app/browse"))
            ok = 0
        if (!ok) { print file ": includes \"" inc "\" from a layer it may not use"; bad = 1 }
    }
    END {
        if (!bad) print "layers: every include goes downwards"
        exit bad
    }'

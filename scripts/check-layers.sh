#!/usr/bin/env bash
# Fails when a folder includes one above it: a generic layer including a feature or the shell, a
# feature including the shell or a feature built after it, or a widget-free folder reaching for
# widgets. The widget-free folders are known by folder: app/core, app/db, every feature's core/
# and the subfolders of a core. A file there includes no header of Qt's widget modules (Widgets,
# and PrintSupport and Charts, which stand on it), and no project folder but app/core, app/db,
# the tools library and the cores of the features before it (a core's subfolder that is built as
# a library of its own, such as maintenance/core/import, stands below its core and uses only the
# core and data layers and the subfolder libraries below it). Arguments: the feature folders in
# build order.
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

# The header names of Qt's widget modules, from the installed headers (QV_QT_HEADERS names their
# folder when it is elsewhere). Without them only includes that name the module are caught.
qt_headers=${QV_QT_HEADERS:-}
if [ -z "$qt_headers" ]; then
    for dir in /usr/include/*/qt6 /usr/include/qt6 /usr/lib/qt6/include; do
        [ -d "$dir/QtWidgets" ] && { qt_headers=$dir; break; }
    done
fi
widget_modules="QtWidgets QtPrintSupport QtCharts"
widget_headers=""
if [ -n "$qt_headers" ]; then
    for module in $widget_modules; do
        [ -d "$qt_headers/$module" ] && widget_headers="$widget_headers $(ls "$qt_headers/$module" | tr '\n' ' ')"
    done
else
    echo "layers: no Qt headers found; set QV_QT_HEADERS to check the widget-free folders fully" >&2
fi

# A subfolder of a feature's core with a CMake file of its own is a library of its own. Among the
# subfolders of one core, one that names another's library (qv_<name>) in its CMake file stands
# above it.
sublayers=""
for feature in $features; do
    for dir in "$feature"/core/*/; do
        [ -f "$dir/CMakeLists.txt" ] || continue
        dir=${dir%/}
        above=0
        for other in "$feature"/core/*/; do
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
    awk -v features="$features" -v roots="$roots" -v sublayers="$sublayers" \
        -v widget_headers="$widget_headers" -v widget_modules="$widget_modules" '
    BEGIN {
        # tools 0, core 1, data 2, widgets and print 3 (side by side), browse 4, features 100 and
        # up in build order, the core of each just below it (above the feature before it) and
        # the libraries of the subfolders of a core just below that core, the shell 1000
        rank["tools"] = 0; rank["app/core"] = 1; rank["app/db"] = 2; rank["app/ui"] = 3
        rank["app/print"] = 3; rank["app/browse"] = 4; rank["shell"] = 1000; rank["app/dbbuilder"] = 1000
        widget_free["app/core"] = 1; widget_free["app/db"] = 1
        n = split(features, f, " ")
        for (i = 1; i <= n; i++) {
            rank[f[i]] = 100 + 10 * i; feature[f[i]] = 1
            rank[f[i] "/core"] = rank[f[i]] - 5; widget_free[f[i] "/core"] = 1; core[f[i] "/core"] = 1
        }
        n = split(sublayers, s, " ")
        for (i = 1; i <= n; i++) {
            split(s[i], kv, ":"); split(kv[1], fp, "/")
            rank[kv[1]] = rank[fp[1] "/core"] - 4 + kv[2]; sub_layer[kv[1]] = 1
            widget_free[kv[1]] = 1; core[kv[1]] = 1
        }
        n = split(widget_headers, w, " ")
        for (i = 1; i <= n; i++) widget_header[w[i]] = 1
        n = split(widget_modules, w, " ")
        for (i = 1; i <= n; i++) widget_module[w[i]] = 1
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
        if ((parts[1] in feature) && k > 2 && parts[2] == "core") {
            if (k > 3 && ((parts[1] "/core/" parts[3]) in sub_layer)) return parts[1] "/core/" parts[3]
            return parts[1] "/core"
        }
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
            # A system or library header, unless it starts with one of our folders; in a
            # widget-free folder, not one of the widget modules.
            split(inc, first, "/")
            if ((from in widget_free) && ((inc in widget_header) || (first[1] in widget_module))) {
                print file ": includes <" inc ">, a widget header, in a widget-free folder"; bad = 1; next
            }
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
            # A widget-free folder stands on the core and data layers and on the cores below
            # it (a core subfolder library only on the subfolder libraries below it), never on
            # widgets or the windows of a feature.
            if ((from in widget_free) && rank[to] > 2 && !(to in core)) ok = 0
            if ((from in sub_layer) && rank[to] > 2 && !(to in sub_layer)) ok = 0
        }
        if (!ok) { print file ": includes \"" inc "\" from a layer it may not use"; bad = 1 }
    }
    END {
        if (!bad) print "layers: every include goes downwards"
        exit bad
    }'

#!/usr/bin/env bash
# Fails when a folder uses one above it, judged by one rank table (README, Layout): a shared layer
# using a feature or the shell, a feature the shell or a later feature, a widget-free folder
# (app/core, app/db, app/conn, every feature's core and its subfolder libraries) Qt's widget or
# printing modules (a header of theirs, or a widget type named in a header, even declared ahead)
# or anything but the core and data layers and the cores below it. Arguments: the features in order.
#
#   scripts/check-layers.sh [--build BUILD-FOLDER | --links] classes stamps contacts orders admin maintenance
#
# Every include line of every file of the tree (git's files, or every file when there is no .git;
# tests/, bench/, screens/ and build folders left out) is read by its text in one pass, whatever
# the conditionals around it; the layer is read off the path the include names from the root. A
# tree with nothing to read fails. With --build, the build's own records too: every file the
# compiler opened for an object of a layer target or probe (ninja's deps), and everything the
# linker loaded for each program and shared library (linktraces/<output>.inputs of probelink.sh). With
# --links, the pairs the configure writes on standard input ("<target> <folder> <linked target>
# <folder>", "source|pch <target> <folder> <file>", see cmake/QuorvelLayers.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=includes
build=""
if [ "${1:-}" = "--links" ]; then
    mode=links
    shift
elif [ "${1:-}" = "--build" ]; then
    build=$(cd "$2" && pwd -P)
    shift 2
fi
features="${*:-classes stamps contacts orders admin maintenance}"

# The project's own files, tracked or new (every file of the tree when it is no git clone, as an
# archive); a build folder (one holding a CMakeCache.txt, whatever its name or place) holds none.
files=$({ git ls-files --cached --others --exclude-standard 2>/dev/null ||
    find . -path ./.git -prune -o \( -type f -o -type l \) -printf '%P\n'; } | awk -v builds="$(
    find . -path ./.git -prune -o -name CMakeCache.txt -printf '%h/\n' | cut -c3-)" '
    BEGIN { n = split(builds, build_folder, "\n") }
    {
        keep = $0 !~ /^(tests|bench|screens)\//
        for (i = 1; i <= n; i++) if (build_folder[i] != "" && index($0, build_folder[i]) == 1) keep = 0
        if (keep) print
    }' || true)

# The folders at the root and those of the layers: an include in angle brackets that starts with
# one of them is ours.
roots=$(printf '%s\n' $files | { grep '/' || true; } | cut -d/ -f1 | sort -u | tr '\n' ' ')

# The header kinds (cmake/headerkinds.txt, the one list the probes read too), as one alternation
# of a regular expression.
[ -f cmake/headerkinds.txt ] || { echo "layers: cmake/headerkinds.txt is missing"; exit 1; }
header_kinds=$(grep -v '^#' cmake/headerkinds.txt | tr -s ' \n' '\n\n' | sed '/^$/d; s/+/[+]/g' | paste -sd'|')

# The header names of Qt's widget modules, from the installed headers (QV_QT_HEADERS names their
# folder when it is elsewhere). Without them only includes that name the module are caught.
qt_headers=${QV_QT_HEADERS:-}
if [ -z "$qt_headers" ]; then
    for dir in /usr/include/*/qt6 /usr/include/qt6 /usr/lib/qt6/include; do
        [ -d "$dir/QtWidgets" ] && { qt_headers=$dir; break; }
    done
fi
# A widget or printing module: QtWidgets, every module named for widgets (QtOpenGLWidgets, ...),
# the printing and chart modules on them; applied below to every folder of a path too.
widget_module_re='^Qt[A-Za-z0-9]*Widgets$|^QtPrintSupport$|^QtCharts|^QtDataVisualization$|^QtGraphs$|^QtDesigner'
widget_headers=""
if [ "$mode" = includes ]; then
    [ -n "$qt_headers" ] || echo "layers: no Qt headers found; set QV_QT_HEADERS to check the widget-free folders fully" >&2
    for dir in "${qt_headers:-/nonexistent}"/*/; do
        dir=${dir%/}
        [[ ${dir##*/} =~ $widget_module_re ]] || continue
        for header in "$dir"/*; do widget_headers+=" ${header##*/}"; done
    done
fi

# A subfolder of a feature's core with a CMake file of its own is a library of its own. Among the
# subfolders of one core, one that names another's library (qv_<name>) in its CMake file stands
# above it. A feature's other subfolders with a CMake file of their own are built with the feature.
sublayers=""
known="tools app/core app/db app/conn app/ui app/print app/browse app/dbbuilder shell"
for feature in $features; do
    known="$known $feature $feature/core"
    for dir in "$feature"/*/; do
        [ -f "$dir/CMakeLists.txt" ] && known="$known ${dir%/}"
    done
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
        known="$known $dir"
    done
done

# Symbolic links in the tree, each with the path it reaches from the root: an include through one
# is judged by where it leads.
symlinks=""
for f in $files; do
    [ -L "$f" ] && symlinks="$symlinks $f=$(realpath -m --relative-to=. "$f")"
done

# The reader of the sources (names on standard input): each file as "\001NAME", then its text with
# continued lines joined and comments out, a comment holding "layers: conditional" as \003.
export QV_READER='
while (my $f = <STDIN>) {
    chomp $f;
    print "\001$f\n";
    open(my $h, "<", $f) or do { print "\002\n"; next };
    local $/;
    my $t = <$h>;
    $t =~ s/\A\xEF\xBB\xBF//;
    $t =~ s/\r//g;
    $t =~ s/\\\n//g;
    $t =~ s{(R"([^(\s"]{0,16})\(.*?\)\2")|("(?:\\.|[^"\\\n])*")|(\x27(?:\\.|[^\x27\\\n])*\x27)|//([^\n]*)|/\*(.*?)\*/}
           {$1 // $3 // $4 // ((($5 // $6) =~ /layers: conditional/) ? " \003 " : " ")}gse;
    print $t, ($t =~ /\n\z/ ? "" : "\n");
}'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
list=$scratch/files
records=$scratch/records
reals=$scratch/reals
: >"$records"
: >"$reals"
if [ "$mode" = includes ]; then
    printf '%s\n' $files >"$list"
fi

# What the compiler opened for each object of a layer target or probe (layer-targets.txt names
# every target with its folder), each file with its real path.
if [ -n "$build" ]; then
    [ -f "$build/layer-targets.txt" ] || { echo "layers: $build/layer-targets.txt is missing; configure first"; exit 1; }
    (
        cd "$build"
        ninja -t targets all | awk -F': ' -v map=layer-targets.txt '
            BEGIN {
                while ((getline l < map) > 0) {
                    split(l, w, " ")
                    if (w[2] !~ /^(tests|bench|screens)(\/|$)/) layer_target[w[1]] = 1
                }
            }
            $2 ~ /^CXX_COMPILER__/ && match($1, /CMakeFiles\/[^\/]+\.dir\//) {
                t = substr($1, RSTART + 11, RLENGTH - 16)
                if ((t in layer_target) || (t ~ /^probe_/ && (substr(t, 7) in layer_target))) print $1
            }' | xargs -r -d '\n' ninja -t deps >"$records"
        grep -q '^    ' "$records" || { echo "layers: no dependency records in $build: build first"; exit 1; }
        sed -n 's/^    //p' "$records" | sort -u >"$scratch/paths"
        xargs -r -d '\n' realpath -m -- <"$scratch/paths" | paste "$scratch/paths" - >"$reals"
    )
fi

awk -v sq="'" -v mode="$mode" -v list="$list" -v features="$features" -v roots="$roots" -v sublayers="$sublayers" \
    -v known="$known" -v widget_headers="$widget_headers" -v widget_module_re="$widget_module_re" \
    -v symlinks="$symlinks" -v header_kinds="$header_kinds" -v build="$build" -v records="$records" -v reals="$reals" -v project="$(pwd -P)" '
    BEGIN {
        # tools 0, core 1, data 2, widgets and print 3 (side by side), browse 4, features 100 and
        # up in build order, the core of each just below it (above the feature before it) and
        # the libraries of the subfolders of a core just below that core, the shell 1000; the tests,
        # benchmarks and pictures above them all
        rank["tools"] = 0; rank["app/core"] = 1; rank["app/db"] = 2; rank["app/conn"] = 2.5; rank["app/ui"] = 3
        rank["app/print"] = 3; rank["app/browse"] = 4; rank["shell"] = 1000; rank["app/dbbuilder"] = 1000
        rank["tests"] = 2000; rank["bench"] = 2000; rank["screens"] = 2000
        widget_free["app/core"] = 1; widget_free["app/db"] = 1; widget_free["app/conn"] = 1
        # SQLCipher'"'"'s own header (and its extension header), under any folder.
        engine_header = "(^|/)sqlite3(ext)?[.]h$"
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
        n = split(known, k, " ")
        for (i = 1; i <= n; i++) known_folder[k[i]] = 1
        # The headers of the widget modules; those named as classes are the widget types.
        n = split(widget_headers, w, " ")
        for (i = 1; i <= n; i++) {
            widget_header[w[i]] = 1
            if (w[i] ~ /^Q[A-Z][A-Za-z0-9_]*$/) widget_type[w[i]] = 1
        }
        n = split(roots, r, " ")
        for (i = 1; i <= n; i++) root[r[i]] = 1
        for (l in rank) { split(l, lp, "/"); root[lp[1]] = 1 }
        n = split(symlinks, w, " ")
        for (i = 1; i <= n; i++) { split(w[i], kv, "="); link_to[kv[1]] = kv[2] }
        bad = 0
        if (mode == "links") { check_links(); exit }
        if (build != "") judge_build()

        # Every file of a C or C++ kind (a header, a source, a module, a .def) or of none (as
        # <QWidget>), and any an include names, each round read by one reader (a comment mark
        # inside a literal, a raw one too, is no comment).
        read_kinds = "\\.(" header_kinds "|c|cc|cpp|cxx|c[+][+]|C|ixx|cppm|ccm|cxxm|mpp|def)$"
        queued = 0
        while ((getline path < list) > 0) {
            tracked[path] = 1
            if (path ~ read_kinds ||
                (path ~ /\/[^.\/]+$/ && (dir_of(path) in known_folder)))
                enqueue(path)
        }
        close(list)
        if (!queued) { print "layers: no sources found under " project ": nothing checked"; bad = 1 }
        for (done = 0; done < queued; done = q - 1) {
            printf "" > list
            for (q = done + 1; q <= queued; q++) print queue[q] > list
            close(list)
            cmd = "perl -e \"$QV_READER\" < " list
            while ((cmd | getline line) > 0) {
                if (line ~ /^\001/) { start_file(substr(line, 2)); continue }
                if (line ~ /^\002/) { print file ": cannot be read"; bad = 1; continue }
                if (skip) continue
                if (scan_types) widget_types(file, line)
                directive(file, line)
            }
            close(cmd)
        }
        exit
    }
    # What the compiler opened for every object of a layer target (the source first), then what the
    # linker loaded; what a probe opens for its layer'"'"'s headers is judged as that layer'"'"'s own.
    function judge_build(    line, w, obj, t, from, first, p) {
        while ((getline line < (build "/layer-targets.txt")) > 0) {
            split(line, w, " "); target_folder[w[1]] = w[2]
        }
        for (t in target_folder)
            if (t ~ /^probe_/ && (substr(t, 7) in target_folder)) target_folder[t] = target_folder[substr(t, 7)]
        while ((getline line < reals) > 0) { split(line, w, "\t"); real_of[w[1]] = w[2] }
        obj = ""
        while ((getline line < records) > 0) {
            if (line ~ /^[^ ]/) {
                obj = line; sub(/: .*/, "", obj)
                if (line ~ /deps not found/) { if (!missing++) unread = obj; obj = ""; continue }
                t = object_target(obj); from = layer(target_folder[t] "/-"); first = 1; source = obj
                continue
            }
            if (obj == "" || line !~ /^    /) continue
            p = line; sub(/^ +/, "", p)
            judge_opened(obj, t, from, real_of[p], first)
            first = 0
        }
        if (missing) { print "layers: no record of what the compiler opened for " unread " and " missing - 1 " more: build them first"; bad = 1 }
        judge_link_lines()
    }
    function object_target(obj,    t) {
        if (!match(obj, /CMakeFiles\/[^\/]+\.dir\//)) return ""
        return substr(obj, RSTART + 11, RLENGTH - 16)
    }
    function is_compiled(path) { return path ~ /\.(c|cc|cpp|cxx|c\+\+|C|ixx|cppm|ccm|cxxm|mpp)$/ }
    # The Qt widget or printing module a path outside the project lies in, "" when none.
    function widget_module_of(path,    parts, k, i) {
        k = split(path, parts, "/")
        for (i = 1; i < k; i++) if (parts[i] ~ widget_module_re) return parts[i]
        return ""
    }
    function judge_opened(obj, t, from, real, first,    rel, to, m, key) {
        if (real == "" || index(real, build "/") == 1) {
            if (first) source = substr(real, length(build) + 2)
            return
        }
        if (index(real, project "/") == 1) {
            rel = substr(real, length(project) + 2)
            to = layer(rel)
            if (first) {
                source = rel
                if (is_compiled(rel) && to != from && t !~ /^probe_/) {
                    print rel ": compiled into " t " (" target_folder[t] "); a source belongs to the library of its own folder (" to ")"
                    bad = 1
                }
                return
            }
            key = from SUBSEP rel
            if (key in reported) return
            reported[key] = 1
            if (!(to in rank)) {
                print source ": the compiler opened " rel " for " t ", a file of no layer (see README, Layout)"; bad = 1
            } else if (!allowed(from, to)) {
                print source ": the compiler opened " rel " for " t "; " from " may not use " to " (see README, Layout)"
                bad = 1
            }
            return
        }
        # The engine'"'"'s header, whichever header of ours brought it in.
        if (from != "app/db" && real ~ engine_header) {
            key = source SUBSEP "engine"
            if (key in reported) return
            reported[key] = 1
            print source ": the compiler opened " real " for " t "; " from " may not use the engine'"'"'s header, only app/db (see README, Layout)"
            bad = 1
            return
        }
        if (!(from in widget_free)) return
        m = widget_module_of(real)
        if (m == "") return
        key = source SUBSEP m
        if (key in reported) return
        reported[key] = 1
        print source ": the compiler opened " real " for " t "; " from " is widget-free and may not use Qt'"'"'s " m
        bad = 1
    }
    # Every program and shared library linked, judged by what the linker loaded (<output>.inputs of
    # tests/probes/probelink.sh); a file the build made that is no target'"'"'s (a copy) is refused.
    function judge_link_lines(    cmd, line, w, n, links, t, out, f, real, rel, lt, from, to) {
        cmd = "cd " sq build sq " && ninja -t targets all"
        while ((cmd | getline line) > 0) {
            if (!match(line, /: CXX_[A-Z_]*_LINKER__/)) continue
            out = substr(line, 1, RSTART - 1); t = substr(line, RSTART + RLENGTH); sub(/_[^_]*$/, "", t)
            lib_target[out] = t
            if (line !~ /STATIC_LIBRARY/) link_of[++links] = out SUBSEP t
        }
        close(cmd)
        for (n = 1; n <= links; n++) {
            split(link_of[n], w, SUBSEP); out = w[1]; t = w[2]
            if (!(t in target_folder) || (from = layer(target_folder[t] "/-")) == "" || !(from in rank) || rank[from] >= 2000) continue
            f = build "/linktraces/" out ".inputs"
            if ((getline real < f) <= 0) {
                if (system("test -e " sq build "/" out sq) == 0) {
                    print "layers: no record of what " out " linked: build it again"; bad = 1
                }
                continue
            }
            do {
                if (index(real, build "/") != 1) continue
                rel = substr(real, length(build) + 2)
                lt = (rel in lib_target) ? lib_target[rel] : object_target(rel)
                if (lt == t || (t ~ /^probe_/ && lt == substr(t, 7))) continue
                if (lt == "" || !(lt in target_folder)) {
                    print t " (" target_folder[t] ") links " rel ", a file the build made that is no library of a target"; bad = 1
                    continue
                }
                to = layer(target_folder[lt] "/-")
                if (!allowed(from, to)) {
                    print t " (" target_folder[t] ") links " rel " of " lt " (" target_folder[lt] "); " from " may not use " to " (see README, Layout)"
                    bad = 1
                }
            } while ((getline real < f) > 0)
            close(f)
        }
    }
    function enqueue(path) {
        if (path in in_queue) return
        in_queue[path] = 1; queue[++queued] = path
    }
    function dir_of(path,    d) {
        d = path
        if (d !~ /\//) return "."
        sub(/\/[^\/]*$/, "", d)
        return d
    }
    # The path with "." and ".." resolved; relative to the including file when it starts with one.
    function normalise(inc, file,    path, parts, k, i, stack, depth, out, l) {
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
        # Through a symbolic link of the tree, the path it leads to.
        for (l in link_to)
            if (out == l || index(out, l "/") == 1) return normalise(link_to[l] substr(out, length(l) + 1), "")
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
    # May layer from use layer to (include its headers, link its library)?
    function allowed(from, to) {
        if (from == to) return 1
        if (rank[to] >= rank[from]) return 0
        if (rank[from] == 3 && rank[to] == 3) return 0
        if (from == "app/print" && rank[to] >= 3) return 0
        if (from == "app/dbbuilder" && rank[to] > 2) return 0
        # A widget-free folder stands on the core and data layers and on the cores below it (a
        # core subfolder library only on the subfolder libraries below it), never on widgets or
        # the windows of a feature.
        if ((from in widget_free) && rank[to] > 2 && !(to in core)) return 0
        if ((from in sub_layer) && rank[to] > 2 && !(to in sub_layer)) return 0
        return 1
    }
    # Lines of standard input: a target, its folder, a target it links and the folder of that.
    function check_links(    n, w, from, to) {
        while ((getline line) > 0) {
            n = split(line, w, " ")
            if (n < 4) continue
            if (w[1] == "source" || w[1] == "pch") {
                # A file a target lists: a source it compiles lies in its own layer, any other file
                # (a header, a precompiled header) in one it may use.
                from = layer(w[3] "/-"); to = layer(w[4])
                if (!(from in rank)) continue
                if (w[1] == "source" && is_compiled(w[4]) && to != from) {
                    print w[2] " (" w[3] ") compiles " w[4] "; a source belongs to the library of its own folder (" to ")"
                    bad = 1
                } else if (!(to in rank) || !allowed(from, to)) {
                    print w[2] " (" w[3] ") is given " w[4] (w[1] == "pch" ? " as a precompiled header" : "") "; " from " may not use " to " (see README, Layout)"
                    bad = 1
                }
                continue
            }
            # A folder read as the path of a file in it.
            from = layer(w[2] "/-"); to = layer(w[4] "/-")
            if (!(from in rank) || !(to in rank)) continue
            if (!allowed(from, to)) {
                print w[1] " (" w[2] ") links " w[3] " (" w[4] "); " from " may not use " to " (see README, Layout)"
                bad = 1
            }
        }
    }
    function start_file(path) {
        file = path; folder = dir_of(file); from = layer(file); skip = 1; depth = 0
        if (from == "app") { print file ": app/ holds only the layers, each in its own folder"; bad = 1; return }
        if (!(folder in known_folder)) {
            if (!(folder in reported_folder))
                print file ": " folder " is no layer (see README, Layout): its sources belong in a layer folder"
            reported_folder[folder] = 1; bad = 1; return
        }
        # A header of a widget-free folder is read for the widget types it names, too.
        scan_types = (from in widget_free) && !is_compiled(file); skip = 0
    }
    # A widget type named in a widget-free header (a pointer to one, declared ahead, is enough to
    # tie the folder'"'"'s users to widgets), literals left out.
    function widget_types(file, text,    name) {
        gsub(/"([^"\\]|\\.)*"/, "\"\"", text)
        while (match(text, /[A-Za-z_][A-Za-z0-9_]*/)) {
            name = substr(text, RSTART, RLENGTH); text = substr(text, RSTART + RLENGTH)
            if ((name in widget_type) && !((file, name) in named)) {
                named[file, name] = 1
                print file ": names " name ", a widget type, in a header of a widget-free folder"; bad = 1
            }
        }
    }
    # Every include is judged whatever the conditionals around it; one that must stay under its
    # condition (a header that may be missing, one named by a macro) carries the marker "layers:
    # conditional" in a comment of its line and is left to the records of the build, unless it
    # names a widget header or a layer above: the includer may define the condition.
    function directive(file, line,    inc, quoted, close_at, first, path, to, parts, k, i, marked) {
        if (line ~ /^[ \t]*(#|%:)[ \t]*if/) depth++
        if (line ~ /^[ \t]*(#|%:)[ \t]*endif/) depth--
        if (line !~ /^[ \t]*(#|%:)[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)/) return
        if ((marked = index(line, "\003")) && depth == 0) {
            print file ": \"" line "\" carries the marker of a conditional include outside any condition"; bad = 1
        }
        sub(/^[ \t]*(#|%:)[ \t]*(include_next|include|import)/, "", line)
        sub(/^[ \t]*/, "", line)
        quoted = (substr(line, 1, 1) == "\"")
        if (!quoted && substr(line, 1, 1) != "<") {
            if (marked) return
            print file ": \"#include " line "\" names its header through a macro; write the header itself"; bad = 1
            return
        }
        close_at = index(substr(line, 2), quoted ? "\"" : ">")
        if (close_at == 0) { if (marked) return; print file ": \"#include " line "\" is not closed"; bad = 1; return }
        inc = substr(line, 2, close_at - 1)
        if (inc ~ /\.moc$/) return
        if (!(from in rank)) return
        # Every other layer reaches the engine through app/db, its one user; tests and benchmarks,
        # which measure or prove that layer, are not read here.
        if (from != "app/db" && inc ~ engine_header) {
            print file ": includes " (quoted ? "\"" inc "\"" : "<" inc ">") "; " from " may not use the engine'"'"'s header, only app/db (see README, Layout)"
            bad = 1
            return
        }
        if (!quoted) {
            # A system or library header, unless it starts with one of our folders; in a
            # widget-free folder, not one of the widget modules.
            split(inc, first, "/")
            if (from in widget_free) {
                k = split(inc, parts, "/")
                for (i = 1; i <= k; i++)
                    if (parts[i] ~ widget_module_re || (i == k && (parts[i] in widget_header))) {
                        print file ": includes <" inc ">, a widget header, in a widget-free folder"; bad = 1; return
                    }
            }
            if (inc !~ /\// || !(first[1] in root)) return
        }
        if (inc !~ /\//) { if (marked) return; print file ": \"" inc "\" does not name its folder"; bad = 1; return }
        if (inc ~ /^\.\.?\//) { print file ": \"" inc "\" does not name its folder from the root"; bad = 1 }
        path = normalise(inc, file)
        if (path == "") { if (marked) return; print file ": \"" inc "\" leaves the project"; bad = 1; return }
        to = layer(path)
        if (!(to in rank)) { if (marked) return; print file ": \"" inc "\" is outside the layers"; bad = 1; return }
        if (path in tracked) enqueue(path)
        if (!allowed(from, to)) {
            print file ": includes \"" inc "\"" (path != inc ? " (" path ")" : "") "; " from " may not use " to " (see README, Layout)"
            bad = 1
        }
    }
    END {
        if (!bad) print(mode == "links" ? "layers: every link goes downwards" : "layers: every include goes downwards")
        exit bad
    }'

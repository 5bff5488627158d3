#!/usr/bin/env bash
# Every template a layer's headers define is instantiated in that layer's probe
# (tests/probes/<library>.cpp), so none of its code escapes the link with the layer alone: each
# class, function or variable template and each generic lambda defined in a header of any kind
# cmake/headerkinds.txt names, or of none, of the layer's folder (members too) is counted,
# overloads apart, and the probe must name it in as many explicit instantiations as the headers
# define templates of that name. A template only declared in a header (defined in the library's
# own source) is left out. Also run on headers made here, with a template the probe lacks and
# with a second overload of one it has, which must be missed.
#
#   tests/scripts/test_probe_templates.sh [ROOT]   (ROOT: the tree to check, this one by default)
set -uo pipefail
export LC_ALL=C
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
features="classes stamps contacts orders admin maintenance"
# A header: a file of a kind cmake/headerkinds.txt names (the list the probes and the include
# reader read), or of none.
kinds=$(grep -v '^#' "$root/cmake/headerkinds.txt" | tr -s ' \n' '\n\n' | sed '/^$/d; s/+/\\+/g' | paste -sd'|') ||
    { echo "FAIL: $root/cmake/headerkinds.txt cannot be read"; exit 1; }
header_re="^[^.]+\$|\.($kinds)\$"

# The layer folders and their libraries (the shell has nothing above it to call into).
layers() {
    local f sub
    printf '%s\n' app/core=qv_core app/db=qv_db app/conn=qv_conn app/ui=qv_ui app/print=qv_print app/browse=qv_browse
    for f in $features; do
        echo "$f/core=qv_${f}_core"
        echo "$f=qv_$f"
        for sub in "$root/$f"/core/*/; do
            [ -f "$sub/CMakeLists.txt" ] && echo "$f/core/$(basename "$sub")=qv_$(basename "$sub")"
        done
    done
}

# "<name> <header>" for each template a header defines: the class after "template <...>", the
# variable given a value (a variable template), or the function (constructor) whose parameter list
# follows, read on until the "{" of its body; one ending at ";" first is only declared. A generic
# lambda (one taking "auto") that an inline, static or constexpr variable holds is a template
# named by that variable; its probe instantiates it as
# "template auto decltype(name)::operator()<...>(...) const;".
template_defs() {
    awk '
        function report(l, file,    rest, name, defined) {
            rest = l
            sub(/^[[:space:]]*template[[:space:]]*<[^>]*(<[^>]*>[^>]*)*>[[:space:]]*/, "", rest)
            defined = index(rest, "{") && (!index(rest, ";") || index(rest, "{") < index(rest, ";"))
            if (match(rest, /^(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*/)) {
                name = substr(rest, RSTART, RLENGTH); sub(/^(class|struct)[[:space:]]+/, "", name)
            } else if (rest !~ /^using[[:space:]]/ && match(rest, /^[^(=;{]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^=(]|\{)/)) {
                name = substr(rest, 1, RLENGTH - 1); sub(/[[:space:]]*=?$/, "", name); sub(/.*[^A-Za-z0-9_]/, "", name)
                defined = name != "operator"
            } else if (match(rest, /[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(/)) {
                name = substr(rest, RSTART, RLENGTH); sub(/[[:space:]]*\($/, "", name)
            } else return
            if (defined) print name, file
        }
        FNR == 1 { pending = 0 }
        pending {
            line = line " " $0
            if (line ~ /[{;]/) { pending = 0; report(line, FILENAME) }
            next
        }
        /^[[:space:]]*template[[:space:]]*</ {
            line = $0
            if (line !~ /[{;]/) { pending = 1; next }
            report(line, FILENAME)
        }
        /^[[:space:]]*(inline|static|constexpr)[^=;(]*[^A-Za-z0-9_]auto[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*\[[^]]*\][[:space:]]*\([^)]*auto[^A-Za-z0-9_]/ {
            name = $0; sub(/[[:space:]]*=[[:space:]]*\[.*/, "", name); sub(/.*[^A-Za-z0-9_]/, "", name)
            print name, FILENAME
        }' "$@"
}

# The templates of some headers that the probe does not instantiate as often as they are defined.
missing() {
    local probe=$1
    shift
    local name header defined named
    [ $# -gt 0 ] || return 0
    template_defs "$@" | sort | uniq -c | while read -r defined name header; do
        named=0
        [ -f "$probe" ] && named=$(grep -E "^template [^<]" "$probe" | grep -cw -- "$name")
        if [ "$named" -lt "$defined" ]; then
            echo "${header#"$root"/}: $defined template(s) named $name, ${probe#"$root"/} instantiates $named"
        fi
    done
}

failures=0
found=0
for pair in $(layers); do
    folder=${pair%%=*}
    library=${pair#*=}
    headers=()
    for header in "$root/$folder"/*; do
        [[ -f $header && ${header##*/} =~ $header_re ]] && headers+=("$header")
    done
    [ ${#headers[@]} -gt 0 ] || continue
    found=$((found + $(template_defs "${headers[@]}" | wc -l)))
    lacking=$(missing "$root/tests/probes/$library.cpp" "${headers[@]}")
    if [ -n "$lacking" ]; then
        echo "FAIL: every template of a layer's headers is instantiated in its probe:"
        echo "$lacking"
        failures=$((failures + 1))
    fi
done
[ "$found" -gt 0 ] || { echo "FAIL: no templates found in the layers"; failures=$((failures + 1)); }

# The reading itself, on headers made here: a new template, a second overload, a variable
# template and a generic lambda are missed; a declaration, an alias and an assignment operator are
# no template of their own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%s\n' 'template <class Pane>' 'class NewFrame {};' 'template <class T> void newFrameStep(T t) {}' \
    'template <class T> void newFrameStep(T t, int n) {' '}' 'template <class T> void declaredOnly(T t);' \
    'template <class T> using Alias = NewFrame<T>;' 'template <class T> inline int frameCount = sizeof(T);' \
    'template <class T> NewFrame<T>& operator=(const T&);' >"$scratch/new.h"
printf '%s\n' 'inline auto frameStep = [](const auto& pane) {' '    return pane;' '};' \
    'auto plainStep = [](int n) { return n; };' >"$scratch/new.hpp"
printf '%s\n' 'template void newFrameStep<int>(int);' >"$scratch/probe.cpp"
lacking=$(root=$scratch missing "$scratch/probe.cpp" "$scratch/new.h" "$scratch/new.hpp" | tr '\n' ' ')
expected="new.h: 1 template(s) named NewFrame, probe.cpp instantiates 0 new.h: 1 template(s) named frameCount, probe.cpp \
instantiates 0 new.hpp: 1 template(s) named frameStep, probe.cpp instantiates 0 new.h: 2 template(s) named newFrameStep, \
probe.cpp instantiates 1 "
if [ "$lacking" != "$expected" ]; then
    echo "FAIL: a new header's templates were not missed as expected: '$lacking'"
    failures=$((failures + 1))
fi

echo "templates: $found in the layers' headers; $failures failed"
[ "$failures" -eq 0 ]

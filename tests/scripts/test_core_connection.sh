#!/usr/bin/env bash
# The feature cores take the connection they read and write as an argument (db::Connection&); the
# shared connection, modCommonDB::gConn(), is resolved at the window's edge, so the import, the
# restore and the tests can run a core on a connection of their own. Refused:
#  - "gConn" written in any file of a core folder (<feature>/core and its subfolders);
#  - with the build folder given, a core library that calls gConn() all the same (through a macro,
#    an inline function or a default argument of a lower header), or a function of the data layer
#    that reads through it: a function of app/db/*.cpp that calls gConn() and takes no connection.
# Also run on a tree made here with one such call planted, which must be refused.
#
#   tests/scripts/test_core_connection.sh [BUILD-FOLDER]
set -uo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-}"

# file:line of every "gConn" in the core folders of a tree (comments included: a core has no
# reason to name it).
written() {
    (cd "$1" && git ls-files --cached --others --exclude-standard 2>/dev/null |
        grep -E '^[a-z]+/core/' | grep -v '^tests/' | xargs -r grep -nw gConn /dev/null) | cut -d: -f1,2
}

# The functions of the data layer's sources that read through the shared connection: defined at
# the start of a line, calling gConn() in their body, taking no db::Connection& of their own.
shared_readers() {
    awk '
        /^[A-Za-z]/ && !/^(namespace|using|static|const|#|template)/ && match($0, /[A-Za-z_][A-Za-z0-9_]*\(/) {
            name = substr($0, RSTART, RLENGTH - 1); signature = $0; in_sig = ($0 !~ /\{ *$/); body = 0; next
        }
        in_sig { signature = signature $0; if ($0 ~ /\{ *$/) in_sig = 0; next }
        /^}/ { if (name != "" && body && signature !~ /Connection&/) print name; name = ""; next }
        name != "" && /gConn\(\)/ { body = 1 }
    ' "$root"/app/db/*.cpp | grep -vx gConn | sort -u
}

failures=0
found=$(written "$root")
if [ -n "$found" ]; then
    echo "FAIL: gConn() in a feature core; a core takes its connection as an argument (db::Connection&):"
    echo "$found"
    failures=$((failures + 1))
fi

if [ -n "$build" ]; then
    readers=$(shared_readers | tr '\n' ' ')
    checked=0
    while read -r target folder; do
        [[ "$folder" =~ ^[a-z]+/core(/|$) ]] || continue
        lib=$(find "$build" -name "lib$target.a" -print -quit)
        [ -n "$lib" ] || continue
        checked=$((checked + 1))
        calls=$(nm -C --undefined-only "$lib" 2>/dev/null | sed 's/^ *U //' | sort -u | awk -v readers="$readers" '
            BEGIN { n = split(readers, r, " "); for (i = 1; i <= n; i++) reader[r[i]] = 1 }
            /^modCommonDB::gConn\(\)$/ { print; next }
            match($0, /[A-Za-z_][A-Za-z0-9_]*\(/) {
                name = substr($0, RSTART, RLENGTH - 1)
                if ((name in reader) && $0 !~ /db::Connection&/) print
            }')
        if [ -n "$calls" ]; then
            echo "FAIL: $target ($folder) reads through the shared connection; it takes its connection as an argument:"
            echo "$calls"
            failures=$((failures + 1))
        fi
    done <"$build/layer-targets.txt"
    [ "$checked" -gt 0 ] || { echo "FAIL: no core library found in $build"; failures=$((failures + 1)); }
    case " $readers " in
    *" getNewId "*) ;;
    *) echo "FAIL: the data layer's readers of the shared connection were not found: $readers"; failures=$((failures + 1)) ;;
    esac
fi

# A call planted in a core of a tree made here is refused.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/stamps/core" "$scratch/stamps/core/more"
printf '%s\n' 'void f() {' '    modCommonDB::gConn().execute("DELETE FROM t");' '}' >"$scratch/stamps/core/more/plant.cpp"
git -C "$scratch" init -q
if [ "$(written "$scratch")" != "stamps/core/more/plant.cpp:2" ]; then
    echo "FAIL: a planted gConn() in a core was not found: '$(written "$scratch")'"
    failures=$((failures + 1))
fi

echo "core connection: $failures failed"
[ "$failures" -eq 0 ]

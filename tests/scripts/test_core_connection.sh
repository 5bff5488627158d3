#!/usr/bin/env bash
# The feature cores take the connection they read and write as an argument (db::Connection&); the
# shared connection, modCommonDB::gConn(), is resolved at the window's edge, so the import, the
# restore and the tests can run a core on a connection of their own. Refused:
#  - "gConn" written in any file of a core folder (<feature>/core and its subfolders);
#  - with the build folder given, a core library using a symbol of the data library that reaches
#    the shared connection, read from the object code: gConn() itself, the readers named below, and
#    any other function or variable whose code or value leads to it (a wrapper returning it, a
#    pointer holding it, a call through a macro, an inline function or a default argument of a
#    lower header), except those named below as taking their connection.
# Also run on a small data library and cores compiled here, each using one such symbol.
#
#   tests/scripts/test_core_connection.sh [BUILD-FOLDER]
set -uo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-}"

# The data layer's functions that reach the shared connection, by symbol: "reads" obtains it
# without being given a connection (a core may not use it); "takes" takes its connection and only
# tells whether it is the shared one (a core may). Each must be in the data library and reach it.
shared_list='
reads modCommonDB::gConn()
reads modCommonDB::existsOr(bool, QString const&, std::function<SqlText ()> const&)
reads modCommonDB::getCountByField(QString const&, QString const&, QString const&, bool, bool, QString const&, QVariant const&, bool)
reads modCommonDB::queryStatisticsRefreshDone()
reads modCommonDB::startQueryStatisticsRefresh()
reads modStamp::getNewId(QString const&, QString const&)
reads modUser::checkUserIdExist(QString const&)
reads modXArrayDB::loadColumnSettings()
reads modXArrayDB::loadGroupInto(int, XArray&)
takes modCommonDB::ConnectionClose(db::Connection&)
takes modCommonDB::ConnectionOpen(db::Connection&, QString const&, QString const&, QString*)
takes modCommonDB::ConnectionOpenUnchecked(db::Connection&, QString const&, QString const&)
'

# file:line of every "gConn" in the core folders of a tree (comments included: a core has no
# reason to name it).
written() {
    (cd "$1" && git ls-files --cached --others --exclude-standard 2>/dev/null |
        grep -E '^[a-z]+/core/' | grep -vE '^(tests|bench|screens)/' | xargs -r grep -nw gConn /dev/null) | cut -d: -f1,2
}

# reaching <library>: every symbol (demangled) the library defines whose code or value leads to
# modCommonDB::gConn(), through calls, addresses taken and data, the library's own local
# functions followed too. Read from the symbol tables and relocations of its objects, and from
# their code for the calls the assembler resolved itself (to a local function of the same section).
reaching() {
    { objdump -tr "$1" && echo @code && objdump -dr --no-show-raw-insn "$1"; } | awk '
        function hex(s,    i, v) {
            v = 0; s = tolower(s)
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return v
        }
        # A local symbol is known only within its object.
        function key(name) { return ((obj, name) in is_local) ? obj ":" name : name }
        function holder(sec, off,    i) {
            for (i = 1; i <= count[obj, sec]; i++)
                if (off >= start[obj, sec, i] && off < end[obj, sec, i]) return held[obj, sec, i]
            return ""
        }
        function edge(from, to) { if (from != "" && to != "") users[to] = users[to] " " from }
        /^@code$/ { code = 1; next }
        /^[^ ]+\.o: +file format/ { obj = $1; next }
        !code && /^[0-9a-f]+ / && NF >= 5 && !/ d  / {
            sec = $(NF - 2)
            if (sec ~ /^\*(UND|ABS|COM)\*$/) next
            if (substr($0, 18, 1) == "l") is_local[obj, $NF] = 1
            n = ++count[obj, sec]; start[obj, sec, n] = hex($1); end[obj, sec, n] = hex($1) + (hex($(NF - 1)) ? hex($(NF - 1)) : 1)
            held[obj, sec, n] = key($NF)
            next
        }
        !code && /^RELOCATION RECORDS FOR / { rsec = $4; gsub(/[\[\]:]/, "", rsec); skip = rsec ~ /^\.(debug|eh_frame)/; next }
        !code && /^[0-9a-f]+ R_/ && !skip {
            target = $3; add = 0
            if (match(target, /[+-]0x[0-9a-f]+$/)) {
                add = hex(substr(target, RSTART + 3)) * (substr(target, RSTART, 1) == "-" ? -1 : 1)
                target = substr(target, 1, RSTART - 1)
            }
            # Against a section: the symbol at that place (a call'"'"'s place is 4 bytes on).
            if (target ~ /^\./) target = holder(target, add + ($2 ~ /PC32|PLT32/ ? 4 : 0))
            else target = key(target)
            edge(holder(rsec, hex($1)), target)
            next
        }
        code && pending != "" { if ($0 !~ /^[ \t]+[0-9a-f]+: R_/) edge(function_at, pending); pending = "" }
        code && /^[0-9a-f]+ <[^>]*>:$/ { function_at = $2; gsub(/[<>:]/, "", function_at); function_at = key(function_at); next }
        code && /(call|jmp) +[0-9a-f]+ <[^+>]*>$/ { pending = $NF; gsub(/[<>]/, "", pending); pending = key(pending) }
        END {
            if (pending != "") edge(function_at, pending)
            reach["_ZN11modCommonDB5gConnEv"] = 1; todo[q = 1] = "_ZN11modCommonDB5gConnEv"
            for (i = 1; i <= q; i++) {
                m = split(users[todo[i]], f, " ")
                for (j = 1; j <= m; j++) if (!(f[j] in reach)) { reach[f[j]] = 1; todo[++q] = f[j] }
            }
            for (s in reach) if (index(s, ":") == 0) print s
        }' | c++filt | sort -u
}

# judge <data library> <list> <core library>...: prints a listed function the data library lacks
# or that no longer reaches the shared connection, and every core library that uses a symbol
# reaching it that the list does not name as taking its connection.
judge() {
    local data=$1 list=$2 reach lib calls
    shift 2
    reach=$(reaching "$data")
    awk 'NF { sub(/^[a-z]+ /, ""); print }' <<<"$list" | sort | comm -23 - <(echo "$reach") |
        sed 's/^/the list names a function that does not reach the shared connection: /'
    for lib in "$@"; do
        calls=$(nm --undefined-only "$lib" | awk '{ print $2 }' | c++filt | sort -u | comm -12 - <(echo "$reach") |
            grep -vxF -f <(awk '$1 == "takes" { sub(/^takes /, ""); print }' <<<"$list") || true)
        [ -z "$calls" ] || printf '%s reads through the shared connection:\n%s\n' "$lib" "$calls"
    done
}

failures=0
found=$(written "$root")
if [ -n "$found" ]; then
    echo "FAIL: gConn() in a feature core; a core takes its connection as an argument (db::Connection&):"
    echo "$found"
    failures=$((failures + 1))
fi

if [ -n "$build" ]; then
    cores=()
    while read -r target folder; do
        [[ "$folder" =~ ^[a-z]+/core(/|$) ]] || continue
        lib=$(find "$build" -name "lib$target.a" -print -quit)
        [ -n "$lib" ] && cores+=("$lib")
    done <"$build/layer-targets.txt"
    data=$(find "$build" -name libqv_db.a -print -quit)
    if [ ${#cores[@]} -eq 0 ] || [ -z "$data" ]; then
        echo "FAIL: no core or data library found in $build"
        failures=$((failures + 1))
    else
        out=$(judge "$data" "$shared_list" "${cores[@]}")
        [ -z "$out" ] || { echo "FAIL: a core takes its connection as an argument (db::Connection&):"; echo "$out"; failures=$((failures + 1)); }
    fi
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A call planted in a core of a tree made here is refused.
mkdir -p "$scratch/stamps/core/more"
printf '%s\n' 'void f() {' '    modCommonDB::gConn().execute("DELETE FROM t");' '}' >"$scratch/stamps/core/more/plant.cpp"
git -C "$scratch" init -q
if [ "$(written "$scratch")" != "stamps/core/more/plant.cpp:2" ]; then
    echo "FAIL: a planted gConn() in a core was not found: '$(written "$scratch")'"
    failures=$((failures + 1))
fi

# A data library and one core a use, compiled here: each way to the shared connection is refused,
# a function taking its connection passes.
cat >"$scratch/data.cpp" <<'CPP'
namespace db { struct Connection { int n; }; }
namespace modCommonDB { db::Connection& gConn() { static db::Connection shared; return shared; } }
int readShared() { return modCommonDB::gConn().n; }
bool isShared(db::Connection& conn) { return &conn == &modCommonDB::gConn(); }
int readGiven(db::Connection& conn) { return conn.n; }
db::Connection& sharedConnection() { return modCommonDB::gConn(); }
db::Connection& (*sharedPointer)() = &modCommonDB::gConn;
__attribute__((noinline)) static int viaLocal() { return sharedConnection().n + 1; }
int throughLocal() { return viaLocal(); }
CPP
# expected verdict | the core's use
uses='
bad|int use() { return modCommonDB::gConn().n; }
bad|int use() { return readShared(); }
bad|int use() { return sharedConnection().n; }
bad|int use() { return sharedPointer().n; }
bad|int use() { return throughLocal(); }
ok|int use(db::Connection& conn) { return isShared(conn) ? readGiven(conn) : 0; }
'
list='
reads modCommonDB::gConn()
reads readShared()
takes isShared(db::Connection&)
'
declarations='namespace db { struct Connection { int n; }; }
namespace modCommonDB { db::Connection& gConn(); }
int readShared(); bool isShared(db::Connection&); int readGiven(db::Connection&); int throughLocal();
db::Connection& sharedConnection(); extern db::Connection& (*sharedPointer)();'
g++ -O2 -fPIC -c "$scratch/data.cpp" -o "$scratch/data.o" && ar qc "$scratch/libdata.a" "$scratch/data.o"
n=0
while IFS='|' read -r expected use; do
    [ -n "$expected" ] || continue
    n=$((n + 1))
    printf '%s\n%s\n' "$declarations" "$use" >"$scratch/core$n.cpp"
    g++ -O2 -fPIC -c "$scratch/core$n.cpp" -o "$scratch/core$n.o" && ar qc "$scratch/libcore$n.a" "$scratch/core$n.o"
    out=$(judge "$scratch/libdata.a" "$list" "$scratch/libcore$n.a")
    verdict=ok
    [ -z "$out" ] || verdict=bad
    if [ "$verdict" != "$expected" ]; then
        echo "FAIL: a core with '$use' was $verdict, expected $expected: $out"
        failures=$((failures + 1))
    fi
done <<<"$uses"
# The list says only what holds: a function it names that never reaches the connection is shown.
out=$(judge "$scratch/libdata.a" "$list"$'\n'"reads readGiven(db::Connection&)")
if [ "$out" != "the list names a function that does not reach the shared connection: readGiven(db::Connection&)" ]; then
    echo "FAIL: a listed function that does not reach the shared connection was not shown: '$out'"
    failures=$((failures + 1))
fi

echo "core connection: $n uses and the list checked; $failures failed"
[ "$failures" -eq 0 ]

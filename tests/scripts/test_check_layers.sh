#!/usr/bin/env bash
# scripts/check-layers.sh on small trees made here, one include each: the ways around the check
# (a path through "..", angle brackets, a subfolder built as a library of its own, a file directly
# in app/, a header of another kind than .h, a file of any kind an include names, a comment or a
# line continuation inside the directive, a comment mark inside a literal before it, an include
# through a macro, a folder of sources that is no layer, a symbolic link to another folder) are
# caught, a widget-free folder (app/core, app/db, a feature's core and its subfolders) reaching for
# a header of any widget or printing module (by any path), a widget layer or a feature's windows,
# or naming a widget type in a header, is caught, and the includes the layers allow pass (also one
# commented out, and one under a condition that carries the marker). An include under a condition
# is judged all the same, an extension-less header too, and a tree without sources fails.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
script="$root/scripts/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expected verdict | including file | its text (printf %b: \n is a new line) [| another file | its text]
cases='
bad|app/ui/probe.cpp|#include "app/ui/../../stamps/frmstamp.h"
bad|app/ui/probe.cpp|#include <stamps/frmstamp.h>
bad|app/db/probe.cpp|#include <shell/frmmain.h>
bad|app/db/probe.cpp|#include "shell/frmmain.h"
bad|app/ui/probe.cpp|#include "../core/apperror.h"
bad|app/probe.cpp|#include "app/core/apperror.h"
bad|app/ui/probe.cpp|#include "app/frmmain.h"
bad|app/print/probe.cpp|#include "app/ui/listgrid.h"
bad|stamps/probe.cpp|#include "shell/frmmain.h"
bad|maintenance/core/import/probe.cpp|#include "maintenance/frmupgrade.h"
bad|maintenance/core/import/probe.cpp|#include "app/ui/listgrid.h"
bad|maintenance/core/import/probe.cpp|#include "maintenance/core/upgradechoice.h"
bad|maintenance/core/oldfile/probe.cpp|#include "maintenance/core/import/upgrade.h"
bad|app/core/probe.cpp|#include <QWidget>
bad|app/db/probe.cpp|#include <QtWidgets/QDialog>
bad|app/db/probe.cpp|#include <QtWidgets>
bad|stamps/core/probe.h|#include <QLabel>
bad|stamps/core/probe.cpp|#include <QPrinter>
bad|maintenance/core/import/probe.cpp|#include <QApplication>
bad|stamps/core/probe.cpp|#include "app/ui/listgrid.h"
bad|stamps/core/probe.cpp|#include "app/browse/browsehost.h"
bad|stamps/core/probe.cpp|#include "app/print/listreport.h"
bad|stamps/core/probe.cpp|#include "stamps/frmstamp.h"
bad|stamps/core/probe.cpp|#include "classes/navtrees.h"
bad|stamps/core/probe.cpp|#include "contacts/core/modcontact.h"
bad|classes/core/probe.cpp|#include "stamps/core/stampedit.h"
bad|stamps/core/probe.cpp|#include "stamps/core/../stampitemtab.h"
bad|stamps/core/probe.cpp|#include "shell/frmmain.h"
bad|app/ui/probe.cpp|#include <sqlcipher/sqlite3.h>
bad|stamps/core/probe.h|#include <sqlite3.h>
bad|app/core/probe.cpp|#include <sqlite3ext.h>
bad|maintenance/core/import/probe.cpp|#include <sqlite3.h>
bad|app/db/x.inc|#include "shell/frmmain.h"|app/db/ids.cpp|#include "app/db/x.inc"
bad|app/db/x.hpp|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.ipp|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.tpp|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.tcc|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.h++|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.def|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/x.cppm|#include "shell/frmmain.h"|app/db/ids.cpp|int ids;
bad|app/db/probe.cpp|#include "app/db/x.txt"|app/db/x.txt|#include "shell/frmmain.h"
bad|app/core/probe.cpp|#include /* the SQL text */ "app/db/sqltext.h"
bad|app/core/probe.cpp|/* a note */ # include "app/db/sqltext.h"
bad|app/core/probe.cpp|#include \\\n"app/db/sqltext.h"
bad|app/core/probe.cpp|%:include "app/db/sqltext.h"
bad|app/core/probe.cpp|const char* open = "/*";\n#include "app/db/sqltext.h"
bad|app/core/probe.cpp|const char* open = R"x(/*)x";\n#include "app/db/sqltext.h"
bad|app/core/probe.cpp|const char quote = \x27"\x27;\n#include "app/db/sqltext.h"
bad|admin/core/probe.cpp|#define H <QtWidgets/QMessageBox>\n#include H
bad|stamps/core/probe.cpp|#include <qt6/QtWidgets/QMessageBox>
bad|contacts/core/probe.cpp|#include <QtOpenGLWidgets/QOpenGLWidget>
bad|contacts/core/probe.cpp|#include <QOpenGLWidget>
bad|app/db/probe.cpp|#include <QtCharts/QChart>
bad|contacts/core/probe.h|class QWidget;\nvoid pick(QWidget* parent);
bad|app/core/probe.h|struct Pick { QDialog* dialog; };
bad|app/core/probe.cpp|#include "app/core/link/stampedit.h"|app/core/link|@symlink ../../stamps/core
bad|app/core/probe.cpp|#include APP_HEADER
bad|newlayer/probe.cpp|int probe;
bad|app/db/more/probe.h|int probe;
bad|stamps/core/more/probe.h|int probe;
bad|stamps/more/probe.cpp|int probe;
bad|probe.cpp|int probe;|app/core/ids.cpp|int ids;
bad|app/ui/probe.h|#ifdef STAMPS\n#include "stamps/frmstamp.h"\n#endif
bad|app/ui/probe.h|#include "stamps/frmstamp.h" // layers: conditional
bad|app/ui/Probe|#include "stamps/frmstamp.h"
bad|app/core/probe.h|\xEF\xBB\xBF#include "stamps/frmstamp.h"
bad|app/ui/probe.h|#ifdef STAMPS\n#include "stamps/frmstamp.h" // layers: conditional\n#endif
ok|app/ui/probe.h|#ifdef STAMPS\n#include STAMPS // layers: conditional\n#endif
ok|app/ui/probe.h|#if __has_include("gen/x.h")\n#include "gen/x.h" // layers: conditional\n#endif
ok|app/core/probe.cpp|const long n = 1\x27000;\n#include "app/core/apperror.h"
ok|app/core/probe.cpp|// #include "shell/frmmain.h"
ok|app/core/probe.cpp|/*\n#include "shell/frmmain.h"\n*/
ok|app/core/probe.cpp|const char* open = "/*";\n#include "app/core/apperror.h"
ok|app/db/probe.cpp|#include "app/db/x.txt"|app/db/x.txt|#include "app/core/apperror.h"
ok|maintenance/core/oldfile/probe.inc|#include "app/db/connection.h"
ok|app/db/probe.cpp|#include <sqlite3.h>
ok|app/db/probe.h|#include <sqlcipher/sqlite3.h>
ok|app/db/probe.cpp|#include <sqlite3_helpers.h>
ok|app/ui/probe.cpp|#include <QWidget>
ok|app/ui/probe.cpp|#include <gtest/gtest.h>
ok|app/ui/probe.cpp|#include <app/core/apperror.h>
ok|app/browse/probe.cpp|#include "app/print/listreport.h"
ok|app/core/probe.cpp|#include <QImage>
ok|app/core/probe.h|// not a QWidget: no widget here\nconst char* name = "QWidget";
ok|app/core/probe.cpp|bool pick(QWidget* parent);
ok|app/ui/probe.h|class QWidget;\nvoid pick(QWidget* parent);
ok|stamps/core/probe.cpp|#include <QString>
ok|stamps/core/probe.cpp|#include "app/db/connection.h"
ok|stamps/core/probe.cpp|#include "classes/core/modclass.h"
ok|stamps/core/probe.cpp|#include "stamps/core/stampedit.h"
ok|contacts/core/probe.cpp|#include "stamps/core/stampedit.h"
ok|maintenance/core/probe.cpp|#include "maintenance/core/import/upgrade.h"
ok|maintenance/core/import/probe.cpp|#include "maintenance/core/oldfile/oldfile.h"
ok|maintenance/core/import/probe.cpp|#include "app/db/connection.h"
ok|maintenance/probe.cpp|#include "maintenance/core/import/upgrade.h"
ok|shell/probe.cpp|#include "maintenance/frmupgrade.h"
ok|stamps/frmprobe.cpp|#include "app/ui/listgrid.h"
ok|stamps/frmprobe.cpp|#include "stamps/core/stampedit.h"
'

failures=0
n=0
while IFS='|' read -r expected file line other text; do
    [ -n "$expected" ] || continue
    n=$((n + 1))
    tree="$scratch/$n"
    mkdir -p "$tree/scripts" "$tree/cmake" "$tree/maintenance/core/import" "$tree/maintenance/core/oldfile" \
        "$tree/$(dirname "$file")"
    cp "$script" "$tree/scripts/"
    cp "$root/cmake/headerkinds.txt" "$tree/cmake/"
    # The import library links the reader's, so it stands above it.
    echo 'target_link_libraries(qv_import PUBLIC qv_oldfile qv_db)' >"$tree/maintenance/core/import/CMakeLists.txt"
    echo 'target_link_libraries(qv_oldfile PUBLIC qv_db)' >"$tree/maintenance/core/oldfile/CMakeLists.txt"
    printf '%b\n' "$line" >"$tree/$file"
    if [ -n "$other" ]; then
        mkdir -p "$tree/$(dirname "$other")"
        case $text in
        @symlink\ *) ln -s "${text#@symlink }" "$tree/$other" ;;
        *) printf '%b\n' "$text" >"$tree/$other" ;;
        esac
    fi
    git -C "$tree" init -q
    if out=$("$tree/scripts/check-layers.sh" classes stamps contacts orders admin maintenance 2>&1); then
        verdict=ok
    else
        verdict=bad
    fi
    if [ "$verdict" != "$expected" ]; then
        echo "FAIL: $file with '$line' was $verdict, expected $expected: $out"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# A tree with no sources is no tree checked.
mkdir -p "$scratch/empty/scripts" "$scratch/empty/cmake" && cp "$script" "$scratch/empty/scripts/" &&
    cp "$root/cmake/headerkinds.txt" "$scratch/empty/cmake/"
if out=$("$scratch/empty/scripts/check-layers.sh" 2>&1) || [[ $out != *"nothing checked"* ]]; then
    echo "FAIL: a tree without sources passed: $out"
    failures=$((failures + 1))
fi

echo "$n cases, $failures failed"
[ "$failures" -eq 0 ]

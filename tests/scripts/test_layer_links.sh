#!/usr/bin/env bash
# The configure's check of the layers' links (qv_check_layer_links in cmake/QuorvelLayers.cmake,
# judged by scripts/check-layers.sh --links) on a small project of empty layers: a link upwards
# written by hand anywhere fails the configure, also one reached through another library or under
# a generator expression, and so does a source given to a library of another folder, the objects of
# a higher layer's library or a header of a higher layer precompiled for it; the links and files
# the layers allow pass. Then the script alone on link lines of the other layers (a library of the
# tests, benchmarks or pictures is above them all).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/cmake"
cp "$root/scripts/check-layers.sh" "$tree/scripts/"
cp "$root/cmake/QuorvelLayers.cmake" "$root/cmake/headerkinds.txt" "$tree/cmake/"
for folder in app/core app/db app/ui classes classes/core orders orders/core; do
    mkdir -p "$tree/$folder"
    echo "int ${folder//\//_}_probe() { return 0; }" >"$tree/$folder/probe.cpp"
    echo "int ${folder//\//_}_probe();" >"$tree/$folder/probe.h"
done
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(LayerLinks LANGUAGES CXX)
set(QV_FEATURE_ORDER classes stamps contacts orders admin maintenance)
include(cmake/QuorvelLayers.cmake)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_check_layer_links)
qv_add_layer(qv_core FOLDER app/core)
qv_add_layer(qv_db FOLDER app/db LINKS qv_core)
qv_add_layer(qv_ui FOLDER app/ui LINKS qv_db)
set_property(GLOBAL PROPERTY QV_FEATURE_BASE qv_ui)
foreach(feature ${QV_FEATURE_ORDER})
    qv_add_feature(${feature})
endforeach()
add_subdirectory(extra)
CMAKE
mkdir -p "$tree/extra"

# expected verdict | the link written by hand (in a folder of its own, after every layer)
cases='
ok|
ok|target_link_libraries(qv_orders PUBLIC qv_classes_core)
ok|target_link_libraries(qv_orders_core PUBLIC qv_classes_core)
bad|target_link_libraries(qv_classes PUBLIC qv_orders_core)
bad|target_link_libraries(qv_classes PUBLIC qv_orders)
bad|target_link_libraries(qv_classes_core PUBLIC qv_classes)
bad|target_link_libraries(qv_orders_core PUBLIC qv_ui)
bad|target_link_libraries(qv_db PUBLIC qv_ui)
bad|target_link_libraries(qv_core INTERFACE qv_db)
bad|add_library(middle INTERFACE)\ntarget_link_libraries(middle INTERFACE qv_orders)\ntarget_link_libraries(qv_db PUBLIC middle)
bad|target_link_libraries(qv_classes PUBLIC $<BUILD_INTERFACE:qv_orders_core>)
bad|target_link_libraries(qv_classes PUBLIC $<$<CONFIG:Debug>:qv_orders_core>)
bad|target_link_libraries(qv_classes PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,qv_orders_core>")
bad|target_sources(qv_db PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/probe.cpp)
bad|target_sources(qv_orders PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/probe.cpp)
bad|target_precompile_headers(qv_core PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/probe.h)
bad|target_sources(qv_classes PRIVATE $<TARGET_OBJECTS:qv_orders_core>)
ok|target_link_libraries(qv_orders PUBLIC $<BUILD_INTERFACE:qv_classes_core>)
ok|target_sources(qv_orders PRIVATE ${PROJECT_SOURCE_DIR}/app/core/probe.h)
ok|target_precompile_headers(qv_orders PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/probe.h)
'

failures=0
n=0
while IFS='|' read -r expected link; do
    [ -n "$expected" ] || continue
    n=$((n + 1))
    printf '%b\n' "$link" >"$tree/extra/CMakeLists.txt"
    if out=$(cmake -S "$tree" -B "$scratch/build" 2>&1); then verdict=ok; else verdict=bad; fi
    if [ "$verdict" != "$expected" ]; then
        echo "FAIL: configure with '$link' was $verdict, expected $expected: $out"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# The other layers' ranks, by the same script: target, folder, linked target, folder.
cases='
ok|qv_browse app/browse qv_print app/print
ok|qv_maintenance_core maintenance/core qv_import maintenance/core/import
ok|qvdbbuild app/dbbuilder qv_db app/db
bad|qv_print app/print qv_ui app/ui
bad|qv_ui app/ui qv_print app/print
bad|qv_print app/print qv_browse app/browse
bad|qvdbbuild app/dbbuilder qv_ui app/ui
bad|qv_oldfile maintenance/core/oldfile qv_import maintenance/core/import
bad|qv_import maintenance/core/import qv_maintenance_core maintenance/core
bad|qv_stamps stamps qv_shell shell
bad|TelvonTools tools qv_core app/core
bad|qv_classes classes qv_benchhelp bench
bad|qv_core app/core qv_testsupport tests
bad|qv_orders_core orders/core qvscreens screens
'
mkdir -p "$tree/maintenance/core/import" "$tree/maintenance/core/oldfile"
echo 'target_link_libraries(qv_import PUBLIC qv_oldfile qv_db)' >"$tree/maintenance/core/import/CMakeLists.txt"
echo 'target_link_libraries(qv_oldfile PUBLIC qv_db)' >"$tree/maintenance/core/oldfile/CMakeLists.txt"
while IFS='|' read -r expected link; do
    [ -n "$expected" ] || continue
    n=$((n + 1))
    if out=$(echo "$link" | "$tree/scripts/check-layers.sh" --links classes stamps contacts orders admin maintenance 2>&1); then
        verdict=ok
    else
        verdict=bad
    fi
    if [ "$verdict" != "$expected" ]; then
        echo "FAIL: '$link' was $verdict, expected $expected: $out"
        failures=$((failures + 1))
    fi
done <<<"$cases"

echo "$n cases, $failures failed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The layer guards against the ways around them, each planted alone in a small project made here
# with the project's own guards (cmake/QuorvelLayers.cmake, scripts/check-layers.sh, the link
# probes of tests/probes and tests/scripts/test_probe_templates.sh): the configure, the build with
# its probes, the check of the build's records and the count of the probes' templates must refuse
# the plant with a message naming its file and the rule, and the clean project passes them all, a
# build folder of a developer's own beside the sources, a new feature file, test or bench too. The
# tree lies under a path with a space, as a clone may; a copy without .git (an archive) is read
# all the same. One build folder serves every case, so each plant rebuilds only what it touches.
set -uo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/the tree"
build="$scratch/build"
features="classes stamps contacts orders"

# put <file> <lines...>: a file of the tree, one argument a line.
put() {
    mkdir -p "$tree/$(dirname "$1")"
    local file=$1
    shift
    printf '%s\n' "$@" >"$tree/$file"
}

mkdir -p "$tree/scripts" "$tree/cmake" "$tree/tests/probes" "$tree/tests/scripts"
cp "$root/scripts/check-layers.sh" "$tree/scripts/"
cp "$root/cmake/QuorvelLayers.cmake" "$root/cmake/headerkinds.txt" "$tree/cmake/"
cp "$root/tests/probes/CMakeLists.txt" "$root/tests/probes/probe.cpp" "$root/tests/probes/probelink.sh" \
    "$root/tests/probes/nowidgets.cmake" "$tree/tests/probes/"
cp "$root/tests/scripts/test_probe_templates.sh" "$tree/tests/scripts/"
put CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)' 'project(LayerPlants LANGUAGES CXX)' \
    'set(CMAKE_CXX_STANDARD 17)' 'find_package(Qt6 REQUIRED COMPONENTS Core)' \
    "set(QV_FEATURE_ORDER $features)" 'include(cmake/QuorvelLayers.cmake)' \
    'cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_check_layer_links)' \
    'qv_add_layer(qv_core FOLDER app/core LINKS Qt6::Core)' \
    'target_include_directories(qv_core PUBLIC ${PROJECT_SOURCE_DIR})' \
    'qv_add_layer(qv_db FOLDER app/db LINKS qv_core)' \
    'set_property(GLOBAL APPEND PROPERTY QV_WIDGET_FREE_TARGETS qv_core qv_db)' \
    'qv_add_layer(qv_conn FOLDER app/conn LINKS qv_db)' 'qv_add_layer(qv_ui FOLDER app/ui LINKS qv_conn)' 'qv_add_layer(qv_browse FOLDER app/browse LINKS qv_ui)' \
    'set_property(GLOBAL PROPERTY QV_FEATURE_BASE qv_browse)' \
    'foreach(feature ${QV_FEATURE_ORDER})' '    qv_add_feature(${feature})' 'endforeach()' \
    'add_subdirectory(tools)' 'add_subdirectory(extra)' 'add_subdirectory(tests/probes)'
put extra/CMakeLists.txt '# links and files written by hand'
# One function in each layer, each calling the one below.
put app/core/core.h 'int coreValue();'
put app/core/core.cpp '#include "app/core/core.h"' 'int coreValue() { return 1; }'
put app/db/db.h 'int dbValue();'
put app/db/db.cpp '#include "app/db/db.h"' '#include "app/core/core.h"' 'int dbValue() { return coreValue(); }'
# The shared connection: declared in the data layer, defined above it where no core links it.
put app/db/shared.h 'int& sharedValue();' 'inline int readShared(int& value = sharedValue()) { return value; }'
put app/conn/conn.cpp '#include "app/db/shared.h"' 'int& sharedValue() {' '    static int value;' '    return value;' '}'
put tools/CMakeLists.txt 'add_library(TelvonTools SHARED tools.cpp)'
put tools/tools.cpp 'int toolsValue() { return 0; }'
put app/ui/ui.h 'int uiValue();'
put app/ui/ui.cpp '#include "app/ui/ui.h"' '#include "app/db/db.h"' 'int uiValue() { return dbValue(); }'
put app/browse/frame.h '#include "app/ui/ui.h"' 'template <class Pane> int frameValue(Pane) { return uiValue(); }'
put app/browse/frame.cpp '#include "app/browse/frame.h"' 'int frameUse() { return frameValue(0); }'
put tests/probes/qv_browse.cpp '#include "app/browse/frame.h"' 'template int frameValue<int>(int);'
for feature in $features; do
    put "$feature/core/${feature}core.h" "int ${feature}Core();"
    put "$feature/core/${feature}core.cpp" "#include \"$feature/core/${feature}core.h\"" '#include "app/db/db.h"' \
        "int ${feature}Core() { return dbValue(); }"
    put "$feature/frm$feature.h" "void show${feature}();"
    put "$feature/frm$feature.cpp" "#include \"$feature/frm$feature.h\"" "#include \"$feature/core/${feature}core.h\"" \
        "void show${feature}() { ${feature}Core(); }"
done
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=t -c user.email=t@t commit -qm tree

# The guards, in the order CI meets them; the first to refuse ends the run with its message.
# The build configures again when a CMake file or a folder's sources changed.
guards() {
    cmake --build "$build" >"$scratch/log" 2>&1 &&
        "$tree/scripts/check-layers.sh" --build "$build" $features >>"$scratch/log" 2>&1 &&
        "$tree/tests/scripts/test_probe_templates.sh" "$tree" >>"$scratch/log" 2>&1
}

# plant <n>: writes the n-th plant into the clean tree; prints what the refusal must say, one
# text a line (the file and the rule).
plant() {
    case $1 in
    macro)
        put app/core/plant.cpp '#define STAMPS "stamps/core/stampscore.h"' '#include STAMPS'
        printf '%s\n' 'app/core/plant.cpp' 'app/core may not use stamps/core' ;;
    inc)
        put app/db/plant.inc '#include "stamps/frmstamps.h"'
        put app/db/plant.cpp '#include "app/db/plant.inc"'
        printf '%s\n' 'app/db/plant.inc: includes "stamps/frmstamps.h"; app/db may not use stamps' ;;
    comment)
        put app/core/plant.cpp '#include /* the data layer */ "app/db/db.h"'
        printf '%s\n' 'app/core/plant.cpp' 'app/core may not use app/db' ;;
    browse-template)
        put app/browse/plant.h 'void showstamps();' 'template <class Pane> void browseStep(Pane) { showstamps(); }'
        printf '%s\n' '#include "app/browse/plant.h"' 'template void browseStep<int>(int);' >>"$tree/tests/probes/qv_browse.cpp"
        printf '%s\n' 'app/browse/plant.h' 'probe_qv_browse: qv_browse with only the layers it links' ;;
    hand-link)
        put extra/CMakeLists.txt 'target_link_libraries(qv_classes PUBLIC qv_orders_core)'
        printf '%s\n' 'qv_classes (classes) links qv_orders_core (orders/core)' 'classes may not use orders/core' ;;
    symlink)
        ln -s ../../stamps/core "$tree/app/core/plantlink"
        put app/core/plant.cpp '#include "app/core/plantlink/stampscore.h"'
        printf '%s\n' 'app/core/plant.cpp' 'stamps/core/stampscore.h' 'app/core may not use stamps/core' ;;
    qt6-prefix)
        put stamps/core/plant.cpp '#include <qt6/QtWidgets/QMessageBox>'
        printf '%s\n' 'stamps/core/plant.cpp' "stamps/core is widget-free and may not use Qt's QtWidgets" ;;
    opengl-widgets)
        put contacts/core/plant.cpp '#include <QtOpenGLWidgets/QOpenGLWidget>'
        printf '%s\n' 'contacts/core/plant.cpp' "contacts/core is widget-free and may not use Qt's QtOpenGLWidgets" ;;
    build-interface)
        put extra/CMakeLists.txt 'target_link_libraries(qv_classes PUBLIC $<BUILD_INTERFACE:qv_orders_core>)'
        printf '%s\n' 'qv_classes (classes) links qv_orders_core (orders/core)' 'classes may not use orders/core' ;;
    inline-call)
        put app/ui/plant.h 'void showstamps();' 'inline int uiStep() {' '    showstamps();' '    return 0;' '}'
        printf '%s\n' 'app/ui/plant.h' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    overload)
        put app/browse/plant.h 'template <class Pane> int browseStep(Pane) { return 0; }' \
            'template <class Pane> int browseStep(Pane, int) { return 1; }'
        printf '%s\n' '#include "app/browse/plant.h"' 'template int browseStep<int>(int);' >>"$tree/tests/probes/qv_browse.cpp"
        printf '%s\n' 'app/browse/plant.h: 2 template(s) named browseStep, tests/probes/qv_browse.cpp instantiates 1' ;;
    pch)
        put extra/CMakeLists.txt 'target_precompile_headers(qv_core PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/orderscore.h)'
        printf '%s\n' 'qv_core (app/core) is given orders/core/orderscore.h as a precompiled header' \
            'app/core may not use orders/core' ;;
    target-sources)
        put orders/core/plant.cpp 'int plantValue() { return 2; }'
        put extra/CMakeLists.txt 'target_sources(qv_db PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/plant.cpp)'
        printf '%s\n' 'qv_db (app/db) compiles orders/core/plant.cpp' 'a source belongs to the library of its own folder' ;;
    widget-type)
        put contacts/core/plant.h 'class QWidget;' 'void pickContact(QWidget* parent);'
        printf '%s\n' 'contacts/core/plant.h: names QWidget, a widget type, in a header of a widget-free folder' ;;
    link-option)
        # A library handed to the linker as an option: no link the configure reads, but the link line.
        put extra/CMakeLists.txt 'target_link_options(qv_classes INTERFACE $<TARGET_FILE:qv_orders_core>)'
        printf '%s\n' 'probe_qv_classes (classes) links' 'classes may not use orders/core' ;;
    header-layer)
        # A shared layer's header made for one feature's windows: judged as its own layer's.
        put app/ui/plantkind.h '#include "stamps/core/stampscore.h"'
        put stamps/frmstamps.cpp '#include "stamps/frmstamps.h"' '#include "app/ui/plantkind.h"' \
            'void showstamps() { stampsCore(); }'
        printf '%s\n' 'for probe_qv_ui; app/ui may not use stamps/core' \
            'app/ui/plantkind.h: includes "stamps/core/stampscore.h"; app/ui may not use stamps/core' ;;
    unprobed-header)
        # A header no probe compiles (the tools library has none) is read by hand as its own layer's.
        put tools/tools.h '#include "app/db/db.h"'
        put app/ui/ui.cpp '#include "app/ui/ui.h"' '#include "tools/tools.h"' 'int uiValue() { return dbValue(); }'
        printf '%s\n' 'tools/tools.h: includes "app/db/db.h"; tools may not use app/db' ;;
    hpp-inline)
        put app/ui/plant.hpp 'void showstamps();' 'inline int uiStep() {' '    showstamps();' '    return 0;' '}'
        printf '%s\n' 'app/ui/plant.hpp' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    tcc-inline | txx-inline)
        put "app/ui/plant.${1%-inline}" 'void showstamps();' 'inline int uiStep() {' '    showstamps();' '    return 0;' '}'
        printf '%s\n' 'uiStep(), defined at' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    tcc-template)
        # A template kept in a .tcc that a layer header includes at its end.
        put app/ui/plant.h 'void showstamps();' 'template <class Pane> void uiStep(Pane);' '#include "app/ui/plant.tcc"'
        put app/ui/plant.tcc '#pragma once' 'template <class Pane> void uiStep(Pane) { showstamps(); }'
        printf '%s\n' 'app/ui/plant.tcc: 1 template(s) named uiStep, tests/probes/qv_ui.cpp instantiates 0' ;;
    engine-header)
        # The engine's header brought into another layer by a header of app/db.
        put app/db/plantengine.h '#include <sqlite3.h>'
        put app/ui/plant.cpp '#include "app/db/plantengine.h"'
        printf '%s\n' 'app/ui/plant.cpp: the compiler opened' "app/ui may not use the engine's header" ;;
    member-initializer)
        # Not judged (README, Layout): a default member initializer is compiled into the
        # constructors, which exist only where the class is made; a layer that never makes it
        # links without the call.
        put app/ui/plant.h 'void showstamps();' 'struct UiState {' '    int shown = (showstamps(), 1);' '};'
        echo PASS ;;
    tpp-template)
        put app/ui/plant.tpp 'void showstamps();' 'template <class Pane> void uiStep(Pane) { showstamps(); }'
        printf '%s\n' 'app/ui/plant.tpp: 1 template(s) named uiStep, tests/probes/qv_ui.cpp instantiates 0' ;;
    generic-lambda)
        put app/browse/plant.hpp 'void showstamps();' 'inline auto browseStep = [](auto pane) {' '    showstamps();' \
            '    return pane;' '};'
        printf '%s\n' 'app/browse/plant.hpp: 1 template(s) named browseStep, tests/probes/qv_browse.cpp instantiates 0' ;;
    variable-template)
        put app/ui/plant.h 'void showstamps();' 'template <class T> inline int uiCount = (showstamps(), 1);'
        printf '%s\n' 'app/ui/plant.h: 1 template(s) named uiCount, tests/probes/qv_ui.cpp instantiates 0' ;;
    instantiated)
        # Once the probe instantiates them, the link proves them.
        put app/browse/plant.hpp 'void showstamps();' 'inline auto browseStep = [](auto pane) {' '    showstamps();' \
            '    return pane;' '};' 'template <class T> inline int browseCount = (showstamps(), 1);'
        printf '%s\n' '#include "app/browse/plant.hpp"' \
            'template auto decltype(browseStep)::operator()<int>(int) const;' 'template int browseCount<int>;' \
            >>"$tree/tests/probes/qv_browse.cpp"
        printf '%s\n' 'app/browse/plant.hpp' 'probe_qv_browse: qv_browse with only the layers it links' ;;
    link-l)
        put extra/CMakeLists.txt 'target_link_directories(qv_classes INTERFACE $<TARGET_FILE_DIR:qv_orders_core>)' \
            'target_link_libraries(qv_classes INTERFACE -lqv_orders_core)' \
            'target_link_options(qv_stamps INTERFACE -l qv_orders_core)'
        printf '%s\n' 'probe_qv_classes (classes) links' 'classes may not use orders/core' \
            'probe_qv_stamps (stamps) links' 'of qv_orders_core' ;;
    whole-archive)
        put extra/CMakeLists.txt \
            'target_link_options(qv_classes INTERFACE "LINKER:--whole-archive,$<TARGET_FILE:qv_orders_core>,--no-whole-archive")'
        printf '%s\n' 'probe_qv_classes (classes) links' 'classes may not use orders/core' ;;
    bench-library)
        put bench/benchhelp.cpp 'int benchHelp() { return 3; }'
        put bench/CMakeLists.txt 'add_library(qv_benchhelp STATIC benchhelp.cpp)'
        put extra/CMakeLists.txt 'add_subdirectory(${PROJECT_SOURCE_DIR}/bench ${CMAKE_BINARY_DIR}/bench)' \
            'target_link_libraries(qv_classes PUBLIC qv_benchhelp)'
        printf '%s\n' 'qv_classes (classes) links qv_benchhelp (bench)' 'classes may not use bench' ;;
    target-objects)
        put extra/CMakeLists.txt 'target_sources(qv_classes PRIVATE $<TARGET_OBJECTS:qv_orders_core>)'
        printf '%s\n' 'qv_classes (classes) links' 'classes may not use orders/core' ;;
    ifdef-include)
        # An upward include and call under a macro only the includer defines.
        put app/ui/plant.h '#ifdef STAMPS_WINDOWS' '#include "stamps/frmstamps.h"' \
            'inline void uiStep() { showstamps(); }' '#endif'
        put stamps/frmstamps.cpp '#define STAMPS_WINDOWS' '#include "stamps/frmstamps.h"' '#include "app/ui/plant.h"' \
            'void showstamps() { uiStep(); }'
        printf '%s\n' 'app/ui/plant.h: includes "stamps/frmstamps.h"; app/ui may not use stamps' ;;
    inc-inline)
        put app/ui/plant.inc 'void showstamps();' 'inline int uiStep() {' '    showstamps();' '    return 0;' '}'
        printf '%s\n' 'uiStep(), defined at' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    plain-header)
        put app/ui/Plant 'void showstamps();' 'inline int uiStep() {' '    showstamps();' '    return 0;' '}'
        printf '%s\n' 'uiStep(), defined at' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    weak-call)
        put app/ui/plant.cpp 'void showstamps() __attribute__((weak));' \
            'int uiStep() {' '    if (showstamps) showstamps();' '    return 0;' '}'
        printf '%s\n' 'probe_qv_ui: undefined weak reference to showstamps()' ;;
    pch-reuse)
        put extra/CMakeLists.txt 'target_precompile_headers(qv_orders_core PRIVATE ${PROJECT_SOURCE_DIR}/orders/core/orderscore.h)' \
            'set_target_properties(qv_db PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM qv_orders_core)'
        printf '%s\n' 'qv_db (app/db) links qv_orders_core (orders/core)' 'app/db may not use orders/core' ;;
    default-argument)
        put app/ui/plant.h '#include "stamps/core/stampscore.h"' 'int uiCount(int n = stampsCore());'
        printf '%s\n' 'app/ui/plant.h: includes "stamps/core/stampscore.h"; app/ui may not use stamps/core' ;;
    link-library)
        printf '%s\n' '--library=qv_orders_core' >"$tree/extra/link.rsp"
        put extra/CMakeLists.txt 'target_link_directories(qv_classes INTERFACE $<TARGET_FILE_DIR:qv_orders_core>)' \
            'target_link_libraries(qv_classes INTERFACE -Wl,--library=qv_orders_core)' \
            'target_link_options(qv_stamps INTERFACE "-Wl,@${CMAKE_CURRENT_SOURCE_DIR}/link.rsp")'
        printf '%s\n' 'probe_qv_classes (classes) links' 'probe_qv_stamps (stamps) links' 'of qv_orders_core' ;;
    conn-pointer)
        put stamps/core/plant.cpp '#include "app/db/shared.h"' 'int* plantShared = &sharedValue();'
        printf '%s\n' 'probe_qv_stamps_core: qv_stamps_core with only the layers it links' ;;
    conn-default)
        put contacts/core/plant.cpp '#include "app/db/shared.h"' 'int plantRead() { return readShared(); }'
        printf '%s\n' "undefined reference to \`sharedValue()'" 'probe_qv_contacts_core: qv_contacts_core with only the layers it links' ;;
    tools-call)
        put tools/tools.cpp 'int coreValue();' 'int toolsValue() { return coreValue(); }'
        printf '%s\n' 'undefined reference to `coreValue()' ;;
    marked-conditional)
        # The marker lets a conditional include stand, but not one upward: the includer sets the macro.
        put app/ui/plant.h '#ifdef STAMPS_WINDOWS' '#include "stamps/frmstamps.h" // layers: conditional' \
            'inline void uiStep() { showstamps(); }' '#endif'
        put stamps/frmstamps.cpp '#define STAMPS_WINDOWS' '#include "stamps/frmstamps.h"' '#include "app/ui/plant.h"' \
            'void showstamps() { uiStep(); }'
        printf '%s\n' 'app/ui/plant.h: includes "stamps/frmstamps.h"; app/ui may not use stamps' ;;
    checks-off)
        # Link options that silence the linker (or drop the calls) come before its own checks.
        put app/ui/plant.cpp 'void showstamps();' 'int uiStep() {' '    showstamps();' '    return 0;' '}'
        put extra/CMakeLists.txt 'target_compile_options(qv_ui PRIVATE -ffunction-sections)' \
            'target_link_options(qv_ui INTERFACE "LINKER:--unresolved-symbols=ignore-all,--warn-unresolved-symbols,--gc-sections")'
        printf '%s\n' 'probe_qv_ui: qv_ui with only the layers it links' ;;
    tools-undefs)
        put tools/tools.cpp 'int coreValue();' 'int toolsValue() { return coreValue(); }'
        put extra/CMakeLists.txt 'target_link_options(TelvonTools PRIVATE "LINKER:-z,undefs")'
        printf '%s\n' 'undefined reference to `coreValue()' ;;
    new-files)
        put stamps/frmplant.cpp '#include "stamps/core/stampscore.h"' '#include "app/ui/ui.h"' \
            'int plantShow() { return stampsCore() + uiValue(); }'
        put tests/plant.cpp '#include "shell/frmmain.h"'
        put bench/plant.cpp '#include "stamps/frmstamps.h"'
        echo PASS ;;
    build-folder)
        # A build folder of the developer's own in the clone is no source: the guards pass.
        cmake -S "$tree" -B "$tree/build-tsan" -G Ninja >/dev/null 2>&1
        put build-tsan/app/core/generated.cpp '#include "stamps/frmstamps.h"'
        echo PASS ;;
    esac
}

failures=0
# ccache, when present, compiles each file once: a plant undone is no rebuild.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) && export CCACHE_BASEDIR="$scratch" CCACHE_NOHASHDIR=true
if ! cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$scratch/log" 2>&1 || ! guards; then
    echo "FAIL: the clean project was refused:"
    cat "$scratch/log"
    failures=$((failures + 1))
fi
# QV_PLANTS names some of the plants to run only those.
cases=${QV_PLANTS:-"macro inc comment browse-template hand-link symlink qt6-prefix opengl-widgets build-interface
       inline-call overload pch target-sources widget-type link-option header-layer unprobed-header hpp-inline tpp-template
       tcc-inline txx-inline tcc-template engine-header member-initializer
       generic-lambda variable-template instantiated link-l whole-archive bench-library target-objects build-folder
       ifdef-include inc-inline plain-header weak-call pch-reuse default-argument link-library conn-pointer conn-default
       tools-call marked-conditional checks-off tools-undefs new-files"}
for name in $cases; do
    git -C "$tree" checkout -q . && git -C "$tree" clean -fdq
    expected=$(plant "$name")
    if [ "$expected" = PASS ]; then
        guards || { echo "FAIL: '$name' was refused:"; cat "$scratch/log"; failures=$((failures + 1)); }
        continue
    fi
    if guards; then
        echo "FAIL: plant '$name' passed every guard"
        failures=$((failures + 1))
        continue
    fi
    while IFS= read -r text; do
        if ! grep -qF -- "$text" "$scratch/log"; then
            echo "FAIL: plant '$name' was refused without saying '$text':"
            grep -iE "error|undefined|may not|names|instantiates|FAIL|belongs" "$scratch/log" | head -20
            failures=$((failures + 1))
        fi
    done <<<"$expected"
    echo "plant '$name' refused:"
    grep -E "may not|undefined reference|names Q|instantiates|belongs|defined at" "$scratch/log" |
        grep -vE '^(\[|FAILED|: &&)' | head -4 |
        sed "s|$scratch/||g; s/^/    /"
done

# An archive of the tree (no .git) is read all the same: clean it passes, a plant in it is refused.
git -C "$tree" checkout -q . && git -C "$tree" clean -fdq
mkdir "$scratch/the archive" && git -C "$tree" archive HEAD | tar -x -C "$scratch/the archive"
if ! "$scratch/the archive/scripts/check-layers.sh" $features >"$scratch/log" 2>&1; then
    echo "FAIL: the archive was refused:"; cat "$scratch/log"; failures=$((failures + 1))
fi
put() { mkdir -p "$scratch/the archive/$(dirname "$1")"; f=$1; shift; printf '%s\n' "$@" >"$scratch/the archive/$f"; }
put app/db/plant.cpp '#include "stamps/frmstamps.h"'
if "$scratch/the archive/scripts/check-layers.sh" $features >"$scratch/log" 2>&1 ||
    ! grep -qF 'app/db/plant.cpp: includes "stamps/frmstamps.h"; app/db may not use stamps' "$scratch/log"; then
    echo "FAIL: a plant in the archive was not refused:"; cat "$scratch/log"; failures=$((failures + 1))
else
    echo "plant 'archive' refused"
fi
cases="$cases archive"

n=$(echo $cases | wc -w)
echo "$n plants, $failures failed"
[ "$failures" -eq 0 ]

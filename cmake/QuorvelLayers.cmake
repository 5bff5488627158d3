# One static library per layer and per feature folder, each linking only what lies below it, so
# a call from a lower layer into a higher one does not link (the data-file builder links only the
# core and data layers; tests/probes links every library in QV_LAYER_TARGETS whole, with only what
# it names, into a program of its own). Which folder may include which is checked by
# scripts/check-layers.sh, run as the test "layering"; the links every target of the layer folders
# names are judged by the same script and ranks at the end of the configure (qv_check_layer_links).
#
# Sources are picked up by folder, so a file joins its layer without touching any list. Every
# include names its folder from the project root ("app/db/connection.h"): the root is the only
# include directory the layers hand on.

# Every shared library or module the project builds (the tools library too) resolves each symbol
# it uses at its link: a call into a layer it does not link fails there, not at run time.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,--no-undefined")
# Every link keeps the linker's record of what it loaded in the build folder
# (linktraces/<output>.inputs), by which check-layers.sh --build judges the links.
set(CMAKE_CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/tests/probes/probelink.sh -)

# qv_link_names(<out> <items>...)
# The targets a list of link items names. An item under a generator expression
# ($<BUILD_INTERFACE:...>, $<LINK_ONLY:...>, $<$<CONFIG:...>:...>, $<LINK_LIBRARY:...,...>) counts
# for every target named anywhere in it, whatever its condition: some build links it.
function(qv_link_names out)
    set(names "")
    foreach(item ${ARGN})
        # A list inside an expression splits it: each piece is read the same way.
        if(item MATCHES "[$<>]")
            # "::" belongs to a name (Qt6::Core), a single ":" ends the expression's keyword.
            string(REPLACE "::" "@@" item "${item}")
            string(REGEX MATCHALL "[A-Za-z0-9_.+@-]+" words "${item}")
            foreach(word ${words})
                string(REPLACE "@@" "::" word "${word}")
                if(TARGET ${word})
                    list(APPEND names ${word})
                endif()
            endforeach()
        elseif(TARGET ${item})
            list(APPEND names ${item})
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# qv_link_closure(<target> <out>)
# Every library target links, directly or through others, as written in their link interfaces,
# generator expressions included (Qt's own targets are not followed further).
function(qv_link_closure target out)
    set(seen "")
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo t)
        if(t IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${t})
        if(t MATCHES "^Qt6::")
            continue()
        endif()
        get_target_property(type ${t} TYPE)
        set(props INTERFACE_LINK_LIBRARIES)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND props LINK_LIBRARIES)
        endif()
        foreach(prop ${props})
            get_target_property(links ${t} ${prop})
            if(links)
                qv_link_names(names ${links})
                list(APPEND todo ${names})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qv_check_widget_free(<target>)
# Fails the configuration when the target reaches a widget library through its links.
function(qv_check_widget_free target)
    qv_link_closure(${target} links)
    foreach(l ${links})
        if(l MATCHES "^Qt6::(.*Widgets|PrintSupport|Charts|DataVisualization|Graphs)$")
            message(FATAL_ERROR "${target} is widget-free but links ${l}")
        endif()
    endforeach()
endfunction()

# The header kinds (headerkinds.txt): those that stand alone, then those written to follow one.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/headerkinds.txt kind_lines REGEX "^[^#]")
list(GET kind_lines 0 QV_PLAIN_HEADER_KINDS)
list(GET kind_lines 1 QV_FOLLOWING_HEADER_KINDS)
separate_arguments(QV_PLAIN_HEADER_KINDS)
separate_arguments(QV_FOLLOWING_HEADER_KINDS)
set(QV_HEADER_KINDS ${QV_PLAIN_HEADER_KINDS} ${QV_FOLLOWING_HEADER_KINDS})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/headerkinds.txt)

# qv_add_layer(<target> FOLDER <folder> [LINKS <targets>...])
# A library of the folder's *.cpp and headers of every kind (not its subfolders), so that the
# layer's probe compiles each header; does nothing while the folder has no sources yet.
function(qv_add_layer target)
    cmake_parse_arguments(L "" "FOLDER" "LINKS" ${ARGN})
    list(TRANSFORM QV_HEADER_KINDS PREPEND ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*. OUTPUT_VARIABLE headers)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.cpp ${headers})
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${L_LINKS})
    # Defined in app/ for a folder below it: the folder the links are judged by.
    set_target_properties(${target} PROPERTIES QV_FOLDER ${L_FOLDER})
    set_property(GLOBAL APPEND PROPERTY QV_LAYER_TARGETS ${target})
endfunction()

# qv_add_subfolders(<folder> [WIDGET_FREE])
# Adds every subfolder of folder that has a CMakeLists.txt of its own; the static libraries they
# make are layers too (each gets a link probe), and widget-free ones with WIDGET_FREE.
function(qv_add_subfolders folder)
    cmake_parse_arguments(S "WIDGET_FREE" "" "" ${ARGN})
    file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${folder}/*)
    foreach(child ${children})
        if(EXISTS ${child}/CMakeLists.txt)
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${child})
            add_subdirectory(${child} ${CMAKE_BINARY_DIR}/${rel})
            get_property(targets DIRECTORY ${child} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(t ${targets})
                get_target_property(type ${t} TYPE)
                if(type STREQUAL "STATIC_LIBRARY")
                    set_property(GLOBAL APPEND PROPERTY QV_LAYER_TARGETS ${t})
                    if(S_WIDGET_FREE)
                        set_property(GLOBAL APPEND PROPERTY QV_WIDGET_FREE_TARGETS ${t})
                    endif()
                endif()
            endforeach()
        endif()
    endforeach()
endfunction()

# qv_add_feature(<folder>)
# A feature folder (classes, stamps, ...) as library qv_<folder>, on top of every layer and of the
# features added before it, so the order of the calls is the order in which features may use one
# another. Its widget-free files sit in <folder>/core, library qv_<folder>_core, which links only
# the core and data layers and the cores of the features before it: no widgets, so the build
# proves what the folder says (tests/probes checks that none of them reaches Qt Widgets). The
# core's subfolders with a CMakeLists.txt of their own (the older-file reader and the import under
# maintenance/core) are widget-free too; they are added after the core and may link into it. The
# feature's other subfolders with one are added after the feature and may link into it.
function(qv_add_feature folder)
    get_property(cores GLOBAL PROPERTY QV_CORE_BASE)
    qv_add_layer(qv_${folder}_core FOLDER ${folder}/core LINKS qv_db ${cores})
    set(own_core "")
    if(TARGET qv_${folder}_core)
        set(own_core qv_${folder}_core)
        set_property(GLOBAL APPEND PROPERTY QV_CORE_BASE qv_${folder}_core)
        set_property(GLOBAL APPEND PROPERTY QV_WIDGET_FREE_TARGETS qv_${folder}_core)
    endif()
    qv_add_subfolders(${folder}/core WIDGET_FREE)

    get_property(below GLOBAL PROPERTY QV_FEATURE_BASE)
    qv_add_layer(qv_${folder} FOLDER ${folder} LINKS ${below} ${own_core})
    if(TARGET qv_${folder})
        set_property(GLOBAL APPEND PROPERTY QV_FEATURE_BASE qv_${folder})
        set_property(GLOBAL APPEND PROPERTY QV_FEATURES ${folder})
    endif()
    qv_add_subfolders(${folder})
endfunction()

# qv_layer_folder(<target> <out>)
# The folder a project target belongs to: the layer's for a qv_add_layer library, otherwise the
# folder whose CMake file defines it; "" for a target outside the project (Qt's, imported ones).
function(qv_layer_folder target out)
    set(folder "")
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
        get_target_property(folder ${target} QV_FOLDER)
        if(NOT folder)
            get_target_property(dir ${target} SOURCE_DIR)
            file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
        endif()
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# qv_check_layer_links()
# Fails the configuration when a target of a layer folder reaches, through its links, a project
# library of a layer it may not use (a feature linking a later feature's core, a core linking
# widgets or a window library, ...), or is given a file of a layer it may not use: a source it
# compiles must be of its own folder's layer, a precompiled header or any other file it lists of a
# layer it may use (target_sources, target_precompile_headers from anywhere). The ranks are those
# of scripts/check-layers.sh, which judges the pairs. Called once every folder is added (the top
# CMakeLists.txt defers it to its end), so a link or file added anywhere is seen; tests/, bench/
# and screens/ stand above every layer (a layer linking a library of theirs fails), their own
# links are not judged. It also writes layer-targets.txt, every target with its folder, by which
# the script judges the build's own records (what the compiler opened, what the linker linked;
# check-layers.sh --build).
function(qv_check_layer_links)
    set(dirs ${PROJECT_SOURCE_DIR})
    set(pairs "")
    set(folders "")
    while(dirs)
        list(POP_FRONT dirs dir)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t ${targets})
            get_target_property(type ${t} TYPE)
            if(type STREQUAL "UTILITY")
                continue()
            endif()
            qv_layer_folder(${t} from)
            string(APPEND folders "${t} ${from}\n")
            if(rel MATCHES "^(tests|bench|screens)(/|$)")
                continue()
            endif()
            qv_link_closure(${t} links)
            foreach(l ${links})
                if(l STREQUAL t OR l MATCHES "^Qt6::")
                    continue()
                endif()
                qv_layer_folder(${l} to)
                if(to)
                    string(APPEND pairs "${t} ${from} ${l} ${to}\n")
                endif()
            endforeach()
            qv_target_files(${t} files)
            foreach(f ${files})
                string(APPEND pairs "${f}\n")
            endforeach()
        endforeach()
    endwhile()
    file(WRITE ${CMAKE_BINARY_DIR}/layer-targets.txt "${folders}")
    set(file ${CMAKE_BINARY_DIR}/layer-links.txt)
    file(WRITE ${file} "${pairs}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh --links ${QV_FEATURE_ORDER}
                    INPUT_FILE ${file} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        # Shown as the script wrote it, one refusal a line.
        message(NOTICE "${out}")
        message(FATAL_ERROR "A layer links or builds one it may not use (above).")
    endif()
endfunction()

# qv_target_files(<target> <out>)
# The project files a target lists (its sources, its and its users' precompiled headers, the
# sources it hands its users), each as a line "<kind> <target> <its folder> <file>" for
# check-layers.sh --links; files of the build folder (generated ones) and outside the project are
# left out. A name under a generator expression is read as the file it names; the objects of
# another target ($<TARGET_OBJECTS:...>) and a precompiled header reused from one are a link to it,
# "<target> <its folder> <other> <its folder>".
function(qv_target_files target out)
    qv_layer_folder(${target} from)
    get_target_property(dir ${target} SOURCE_DIR)
    set(lines "")
    # A precompiled header reused from another target holds that target's headers.
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reused)
        qv_layer_folder(${reused} to)
        list(APPEND lines "${target} ${from} ${reused} ${to}")
    endif()
    foreach(prop SOURCES INTERFACE_SOURCES PRECOMPILE_HEADERS INTERFACE_PRECOMPILE_HEADERS)
        get_target_property(items ${target} ${prop})
        if(NOT items)
            continue()
        endif()
        set(kind source)
        if(prop MATCHES "PRECOMPILE")
            set(kind pch)
        endif()
        foreach(item ${items})
            if(item MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
                qv_layer_folder(${CMAKE_MATCH_1} to)
                list(APPEND lines "${target} ${from} ${CMAKE_MATCH_1} ${to}")
                continue()
            endif()
            string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
            string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" item "${item}")
            if(item MATCHES "[$<>]" OR item STREQUAL "")
                continue()
            endif()
            if(NOT IS_ABSOLUTE "${item}")
                if(EXISTS ${dir}/${item})
                    set(item ${dir}/${item})
                elseif(EXISTS ${PROJECT_SOURCE_DIR}/${item})
                    set(item ${PROJECT_SOURCE_DIR}/${item})
                else()
                    continue()
                endif()
            endif()
            file(REAL_PATH "${item}" real)
            string(FIND "${real}/" "${CMAKE_BINARY_DIR}/" inBuild)
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${real})
            if(inBuild EQUAL 0 OR rel MATCHES "^\\.\\./")
                continue()
            endif()
            list(APPEND lines "${kind} ${target} ${from} ${rel}")
        endforeach()
    endforeach()
    set(${out} ${lines} PARENT_SCOPE)
endfunction()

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

# qv_link_closure(<target> <out>)
# Every library target links, directly or through others, as written in their link interfaces
# (Qt's own targets are not followed further).
function(qv_link_closure target out)
    set(seen "")
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo t)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        if(t MATCHES "^Qt6::")
            continue()
        endif()
        get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND todo ${links})
        endif()
        get_target_property(type ${t} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${t} LINK_LIBRARIES)
            if(links)
                list(APPEND todo ${links})
            endif()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qv_check_widget_free(<target>)
# Fails the configuration when the target reaches a widget library through its links.
function(qv_check_widget_free target)
    qv_link_closure(${target} links)
    foreach(widgets Qt6::Widgets Qt6::PrintSupport Qt6::Charts)
        if(widgets IN_LIST links)
            message(FATAL_ERROR "${target} is widget-free but links ${widgets}")
        endif()
    endforeach()
endfunction()

# qv_add_layer(<target> FOLDER <folder> [LINKS <targets>...])
# A library of the folder's *.cpp and *.h (not its subfolders); does nothing while the folder has
# no sources yet.
function(qv_add_layer target)
    cmake_parse_arguments(L "" "FOLDER" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.cpp ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.h)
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
# widgets or a window library, ...). The ranks are those of scripts/check-layers.sh, which judges
# the pairs. Called once every folder is added (the top CMakeLists.txt defers it to its end), so a
# link added anywhere is seen; tests/, bench/ and screens/ stand above every layer and are not
# walked.
function(qv_check_layer_links)
    set(dirs ${PROJECT_SOURCE_DIR})
    set(pairs "")
    while(dirs)
        list(POP_FRONT dirs dir)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
        if(rel MATCHES "^(tests|bench|screens)(/|$)")
            continue()
        endif()
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t ${targets})
            get_target_property(type ${t} TYPE)
            if(type STREQUAL "UTILITY")
                continue()
            endif()
            qv_layer_folder(${t} from)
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
        endforeach()
    endwhile()
    set(file ${CMAKE_BINARY_DIR}/layer-links.txt)
    file(WRITE ${file} "${pairs}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh --links ${QV_FEATURE_ORDER}
                    INPUT_FILE ${file} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "A layer links one it may not use:\n${out}")
    endif()
endfunction()

# One static library per layer and per feature folder, each linking only what lies below it, so
# a call from a lower layer into a higher one does not link (the data-file builder links only the
# core and data layers; tests/probes links every library in QV_LAYER_TARGETS whole, with only what
# it names, into a program of its own). Which folder may include which is checked by
# scripts/check-layers.sh, run as the test "layering".
#
# Sources are picked up by folder, so a file joins its layer without touching any list. Every
# include names its folder from the project root ("app/db/connection.h"): the root is the only
# include directory the layers hand on.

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
    set_property(GLOBAL APPEND PROPERTY QV_LAYER_TARGETS ${target})
endfunction()

# qv_add_feature(<folder>)
# A feature folder (classes, stamps, ...) as library qv_<folder>, on top of every layer and of the
# features added before it, so the order of the calls is the order in which features may use one
# another. A subfolder with its own CMakeLists.txt is added after the feature and can link it.
function(qv_add_feature folder)
    get_property(below GLOBAL PROPERTY QV_FEATURE_BASE)
    qv_add_layer(qv_${folder} FOLDER ${folder} LINKS ${below})
    if(TARGET qv_${folder})
        set_property(GLOBAL APPEND PROPERTY QV_FEATURE_BASE qv_${folder})
        set_property(GLOBAL APPEND PROPERTY QV_FEATURES ${folder})
    endif()
    file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${folder}/*)
    foreach(child ${children})
        if(EXISTS ${child}/CMakeLists.txt)
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${child})
            add_subdirectory(${child} ${CMAKE_BINARY_DIR}/${rel})
            # The subfolder's own libraries are layers too (each gets a link probe).
            get_property(targets DIRECTORY ${child} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(t ${targets})
                get_target_property(type ${t} TYPE)
                if(type STREQUAL "STATIC_LIBRARY")
                    set_property(GLOBAL APPEND PROPERTY QV_LAYER_TARGETS ${t})
                endif()
            endforeach()
        endif()
    endforeach()
endfunction()

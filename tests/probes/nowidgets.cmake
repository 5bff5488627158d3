# Runs a widget-free layer's probe and fails when the program needs a Qt widget library.
# cmake -DPROBE=<program> -P nowidgets.cmake
execute_process(COMMAND ${PROBE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROBE} exited with ${rc}")
endif()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROBE} RESOLVED_DEPENDENCIES_VAR needed
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(lib ${needed} ${unresolved})
    if(lib MATCHES "libQt6(Widgets|PrintSupport|Charts)")
        message(FATAL_ERROR "${PROBE} needs ${lib}")
    endif()
endforeach()
message(STATUS "${PROBE}: no widget library needed")

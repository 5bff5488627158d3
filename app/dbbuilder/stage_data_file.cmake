# Makes the staged data file with the builder, only when there is none: a rebuild must never
# replace data a user has entered. Run with -DBUILDER=<qvdbbuild> -DOUT=<data file>.
if(EXISTS "${OUT}")
    return()
endif()
execute_process(COMMAND "${BUILDER}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qvdbbuild could not make ${OUT} (exit ${rc})")
endif()

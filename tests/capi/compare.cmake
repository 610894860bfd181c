# Renders one design with the draw3d command and through the C interface with
# the same options, and compares the two pictures pixel for pixel.
#   -DCOMMAND=draw3d -DCOMPARE=RenderCompare -DWORK_DIR=... -DNAME=...
#   -DDESIGN=FILE|demo -DOPTIONS=opt;opt;...
# With -DSAMPLES=ON, DESIGN is a folder: every design file in it is rendered
# with each of its options (the folder comes from the environment).

function(compare design picture)
    if(design STREQUAL "demo")
        set(render ${COMMAND} demo -o ${picture} ${OPTIONS})
    else()
        set(render ${COMMAND} render ${design} -o ${picture} ${OPTIONS})
    endif()
    execute_process(COMMAND ${render} RESULT_VARIABLE result ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the command failed on ${design}: ${err}")
    endif()
    execute_process(COMMAND ${COMPARE} ${picture} ${design} ${OPTIONS} RESULT_VARIABLE result ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the C interface's picture of ${design} differs: ${err}")
    endif()
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
if(SAMPLES)
    if(NOT DEFINED ENV{DRAW3D_SAMPLES})
        message("DRAW3D_SAMPLES is not set; nothing to compare")
        return()
    endif()
    file(GLOB designs $ENV{DRAW3D_SAMPLES}/*)
    foreach(design ${designs})
        get_filename_component(name ${design} NAME)
        if(NOT name MATCHES "\\.(tsv|md|txt)$" AND NOT IS_DIRECTORY ${design})
            # Files the command cannot read are the readers' tests' concern.
            execute_process(COMMAND ${COMMAND} info ${design} RESULT_VARIABLE readable OUTPUT_QUIET ERROR_QUIET)
            if(readable EQUAL 0)
                compare(${design} ${WORK_DIR}/${name}.png)
            endif()
        endif()
    endforeach()
else()
    compare(${DESIGN} ${WORK_DIR}/${NAME}.png)
endif()

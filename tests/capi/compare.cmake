# Renders one design with the draw3d command and through the C interface with
# the same options, and compares the two pictures pixel for pixel.
#   -DCOMMAND=draw3d -DCOMPARE=RenderCompare -DWORK_DIR=... -DNAME=...
#   -DDESIGN=FILE|demo -DOPTIONS=opt;opt;... [-DBASE=opt;opt;...]
# With BASE, the command's picture with those options alone must differ from
# the one with OPTIONS: the options beyond the base change the picture.
# With -DSAMPLES=ON every design file of the folders DRAW3D_SAMPLES and
# DRAW3D_MORE_SAMPLES name is rendered with the options.

# -DEMULATOR=a|b runs both programs through that command (a cross build's).
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

function(command_picture design picture options)
    if(design STREQUAL "demo")
        set(render ${EMULATOR} ${COMMAND} demo -o ${picture} ${options})
    else()
        set(render ${EMULATOR} ${COMMAND} render ${design} -o ${picture} ${options})
    endif()
    execute_process(COMMAND ${render} RESULT_VARIABLE result ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the command failed on ${design}: ${err}")
    endif()
endfunction()

function(compare design picture)
    command_picture(${design} ${picture} "${OPTIONS}")
    if(DEFINED BASE)
        command_picture(${design} ${picture}.base.png "${BASE}")
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${picture} ${picture}.base.png RESULT_VARIABLE differ)
        if(differ EQUAL 0)
            message(FATAL_ERROR "${OPTIONS} gives the picture of ${BASE} alone on ${design}: it shows nothing")
        endif()
    endif()
    execute_process(COMMAND ${EMULATOR} ${COMPARE} ${picture} ${design} ${OPTIONS} RESULT_VARIABLE result
        ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the C interface's picture of ${design} differs: ${err}")
    endif()
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
if(SAMPLES)
    set(designs)
    foreach(folder DRAW3D_SAMPLES DRAW3D_MORE_SAMPLES)
        if(DEFINED ENV{${folder}})
            file(GLOB found $ENV{${folder}}/*)
            list(APPEND designs ${found})
        endif()
    endforeach()
    if(NOT designs)
        message("neither DRAW3D_SAMPLES nor DRAW3D_MORE_SAMPLES names a folder of designs; nothing to compare")
        return()
    endif()
    foreach(design ${designs})
        get_filename_component(name ${design} NAME)
        if(NOT name MATCHES "\\.(tsv|md|txt)$" AND NOT IS_DIRECTORY ${design})
            # Files the command cannot read are the readers' tests' concern.
            execute_process(COMMAND ${EMULATOR} ${COMMAND} info ${design} RESULT_VARIABLE readable OUTPUT_QUIET
                ERROR_QUIET)
            if(readable EQUAL 0)
                compare(${design} ${WORK_DIR}/${name}.png)
            endif()
        endif()
    endforeach()
else()
    compare(${DESIGN} ${WORK_DIR}/${NAME}.png)
endif()

# Runs the two example programs on a design: the C one's picture must be the
# C interface's own pixels at that width, the C++ one's a PNG file.
#   -DEXAMPLE_C=... -DEXAMPLE_CPP=... -DCOMPARE=RenderCompare -DDESIGN=... -DWORK_DIR=... [-DEMULATOR=a|b]
# A cross build's programs run through EMULATOR.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
    execute_process(COMMAND ${EMULATOR} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
endfunction()

run(${EXAMPLE_C} ${DESIGN} ${WORK_DIR}/c.png 300)
run(${COMPARE} ${WORK_DIR}/c.png ${DESIGN} --width 300)

run(${EXAMPLE_CPP} ${DESIGN} ${WORK_DIR}/cpp.png 300)
file(READ ${WORK_DIR}/cpp.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the C++ example wrote no PNG file: ${signature}")
endif()

# A file that is no design: a message and a failure, no picture.
file(WRITE ${WORK_DIR}/notes.zzz "hello")
foreach(example ${EXAMPLE_C} ${EXAMPLE_CPP})
    execute_process(COMMAND ${EMULATOR} ${example} ${WORK_DIR}/notes.zzz ${WORK_DIR}/none.png RESULT_VARIABLE result
        ERROR_VARIABLE err)
    if(result EQUAL 0 OR EXISTS ${WORK_DIR}/none.png OR NOT err MATCHES "notes.zzz")
        message(FATAL_ERROR "${example} on a file that is no design: status ${result}, ${err}")
    endif()
endforeach()

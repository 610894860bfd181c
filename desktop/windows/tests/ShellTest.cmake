# cmake -DWINE_RUN=... -DWINE_PREFIX=... -DDLL=... -DCLIENT=... -DCOMMAND=... -DPYTHON=... -DDESIGNS_SCRIPT=...
#       -DWORK=... -DEXTENSIONS=... -P ShellTest.cmake
# Registers draw3d-shell.dll with regsvr32, asks the client for the thumbnail
# of each design as Explorer would, compares it with the command's, and
# unregisters it, leaving no key behind.
cmake_minimum_required(VERSION 3.25)
set(CLSID "{816743E7-3F21-4300-9550-07557C48AC5C}")

function(windows_path unix out)
    string(REPLACE "/" "\\" path "${unix}")
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

function(run what)
    execute_process(COMMAND ${WINE_RUN} ${WINE_PREFIX} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${out}${err}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PYTHON} ${DESIGNS_SCRIPT} designs --out ${WORK} OUTPUT_VARIABLE designs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the designs could not be listed")
endif()
string(STRIP "${designs}" designs)
string(REPLACE "\n" ";" designs "${designs}")

windows_path(${DLL} dll)
run("the check that no key is there before" ${CLIENT} absent ${CLSID} ${EXTENSIONS})
run("regsvr32" regsvr32 /s ${dll})
run("the check of the registration" ${CLIENT} registered ${CLSID} ${EXTENSIONS})
set(count 0)
foreach(design ${designs})
    # Every design at Explorer's large size; the first at a small one too.
    set(sides 256)
    if(count EQUAL 0)
        list(APPEND sides 96)
    endif()
    foreach(side ${sides})
        windows_path(${design} input)
        set(expected ${WORK}/expected-${count}-${side}.png)
        windows_path(${expected} output)
        run("draw3d thumbnail of ${design}" ${COMMAND} thumbnail -s ${side} ${input} ${output})
        run("the thumbnail of ${design} at ${side}" ${CLIENT} thumbnail ${input} ${output} ${side})
    endforeach()
    math(EXPR count "${count} + 1")
endforeach()
run("regsvr32 /u" regsvr32 /u /s ${dll})
run("the check that no key is left" ${CLIENT} absent ${CLSID} ${EXTENSIONS})
message(STATUS "${count} designs through the handler")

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
# One design of each extension (the written one first), each through the
# command and then all through one run of the client, as Wine's processes are slow to start.
set(count 0)
set(seen)
set(pairs)
foreach(design ${designs})
    get_filename_component(extension ${design} EXT)
    string(TOLOWER "${extension}" extension)
    if(extension IN_LIST seen)
        continue()
    endif()
    list(APPEND seen ${extension})
    windows_path(${design} input)
    set(expected ${WORK}/expected-${count}.png)
    windows_path(${expected} output)
    run("draw3d thumbnail of ${design}" ${COMMAND} thumbnail -s 256 ${input} ${output})
    list(APPEND pairs ${input} ${output})
    math(EXPR count "${count} + 1")
endforeach()
run("the thumbnails through the handler" ${CLIENT} thumbnail 256 ${pairs})
# A small size too, as the file dialogs ask.
list(GET designs 0 first)
windows_path(${first} input)
windows_path(${WORK}/small.png output)
run("draw3d thumbnail of ${first} at 96" ${COMMAND} thumbnail -s 96 ${input} ${output})
run("the small thumbnail through the handler" ${CLIENT} thumbnail 96 ${input} ${output})
run("regsvr32 /u" regsvr32 /u /s ${dll})
run("the check that no key is left" ${CLIENT} absent ${CLSID} ${EXTENSIONS})
message(STATUS "${count} designs through the handler at 256 pixels, one at 96")

# cmake -DREADME=README.md -DCOMMAND=draw3d -DSOURCE_DIR=... -DWORK_DIR=... -P RunTour.cmake
# Runs every command of the README's tour, from "`examples/designs/` holds"
# to "Stitch text is", in a folder holding a copy of examples/designs, so
# that each must work on the files the repository has.
cmake_minimum_required(VERSION 3.25)

file(READ ${README} text)
string(FIND "${text}" "`examples/designs/` holds" start)
string(FIND "${text}" "Stitch text is one stitch a line" end)
if(start LESS 0 OR end LESS start)
    message(FATAL_ERROR "${README}: no tour from \"`examples/designs/` holds\" to \"Stitch text is\"")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${text}" ${start} ${length} tour)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/examples)
file(COPY ${SOURCE_DIR}/examples/designs DESTINATION ${WORK_DIR}/examples)
get_filename_component(command_dir ${COMMAND} DIRECTORY)
set(ENV{PATH} "${command_dir}:$ENV{PATH}")

string(REPLACE "\n" ";" lines "${tour}")
set(count 0)
foreach(line ${lines})
    if(NOT line MATCHES "^    draw3d ")
        continue()
    endif()
    string(REGEX REPLACE "^    " "" line "${line}")
    string(REGEX REPLACE "  +#.*$" "" line "${line}")
    execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY ${WORK_DIR}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the tour's \"${line}\" failed (${result}):\n${err}")
    endif()
    math(EXPR count "${count} + 1")
endforeach()
if(count LESS 5)
    message(FATAL_ERROR "only ${count} commands found in the tour")
endif()
message(STATUS "${count} commands of the tour ran")

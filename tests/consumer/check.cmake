# Builds the consumer project twice: through add_subdirectory on the source
# tree, and through find_package against a fresh install of the library with
# its readers and its C interface. Against that install it also builds the
# examples, and a C program with nothing but pkg-config's flags that renders
# designs through the C interface and compares them, pixel for pixel, with
# the pictures of the installed command.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(consumer_src ${SOURCE_DIR}/tests/consumer)

# 1. add_subdirectory on the repository.
run(${CMAKE_COMMAND} -S ${consumer_src} -B ${WORK_DIR}/subdir -G ${GENERATOR}
    -DDRAW3D_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subdir)
run(${WORK_DIR}/subdir/consumer)

# 2. install, then find_package.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/lib -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DDRAW3D_BUILD_TESTS=OFF -DDRAW3D_BUILD_TOOLS=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/lib)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/lib --prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} -S ${consumer_src} -B ${WORK_DIR}/installed -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_BUILD_RPATH=${WORK_DIR}/prefix/lib)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/installed)
run(${WORK_DIR}/installed/consumer)
run(${WORK_DIR}/installed/consumer_io)
run(${WORK_DIR}/installed/consumer_look)

# No helper header of the library's insides is installed.
set(include ${WORK_DIR}/prefix/include/draw3d)
foreach(header draw3d.h draw3d_c.h io/Design.h io/png/PngWriter.h look/Look.h look/LinearLight.h)
    if(NOT EXISTS ${include}/${header})
        message(FATAL_ERROR "${header} is not installed")
    endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${include} ${include}/*)
foreach(header ${installed})
    if(header MATCHES "Numeric|ByteReader|FormatReaders|StitchCursor|api/|cli/")
        message(FATAL_ERROR "an internal header is installed: ${header}")
    endif()
endforeach()

# 3. the examples, against the installed package.
set(design ${SOURCE_DIR}/tests/data/capi/sequins.txt)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/examples -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_BUILD_RPATH=${WORK_DIR}/prefix/lib)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
run(${WORK_DIR}/examples/render_design ${design} ${WORK_DIR}/example_c.png 200)
run(${WORK_DIR}/examples/render_design_cpp ${design} ${WORK_DIR}/example_cpp.png 200)

# 4. a C program built as C99 with the flags pkg-config gives.
find_program(PKG_CONFIG pkg-config REQUIRED)
find_program(C_COMPILER NAMES cc gcc clang REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/prefix/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs draw3d libpng OUTPUT_VARIABLE flags RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config knows no draw3d")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
set(compare ${WORK_DIR}/render_compare)
run(${C_COMPILER} -std=c99 -pedantic-errors -Wall -Wextra -Werror ${SOURCE_DIR}/tests/capi/RenderCompare.c
    -o ${compare} ${flags} -Wl,-rpath,${WORK_DIR}/prefix/lib)
set(command ${WORK_DIR}/prefix/bin/draw3d)
set(cases
    "demo|--size 200x150"
    "demo|--size 180x180 --background none --palette #c8102e,#1946aa"
    "demo|--size 160x240 --entry cdc"
    "${design}|--size 240x120"
    "${design}|--size 100x61 --entry cdc --background none"
    "${design}|--width 150 --jumps-as-sequins")
set(number 0)
foreach(case ${cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 input)
    list(GET fields 1 words)
    separate_arguments(options UNIX_COMMAND "${words}")
    math(EXPR number "${number} + 1")
    set(picture ${WORK_DIR}/command_${number}.png)
    if(input STREQUAL "demo")
        run(${command} demo -o ${picture} ${options})
    else()
        run(${command} render ${input} -o ${picture} ${options})
    endif()
    run(${compare} ${picture} ${input} ${options})
endforeach()
run(${compare} ${WORK_DIR}/example_c.png ${design} --width 200)

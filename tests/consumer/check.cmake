# Builds the consumer project twice: through add_subdirectory on the source
# tree, and through find_package against a fresh install of the library with
# its readers, its C interface and the command's pictures; callers include
# the headers as <draw3d/...> with nothing but the install's include folder
# on their path. Against that install it also builds the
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
# draw3d::renderDesign with its defaults draws what the command draws with none.
foreach(design ${SOURCE_DIR}/tests/data/capi/sequins.txt ${SOURCE_DIR}/examples/designs/star.txt)
    get_filename_component(name ${design} NAME_WE)
    run(${WORK_DIR}/prefix/bin/draw3d render ${design} -o ${WORK_DIR}/command_default_${name}.png)
    run(${WORK_DIR}/installed/consumer_render ${design} ${WORK_DIR}/command_default_${name}.png)
endforeach()

# The installed C library exports its C names alone.
find_program(NM nm REQUIRED)
run(${CMAKE_COMMAND} -DNM=${NM} -DLIBRARY=${WORK_DIR}/prefix/lib/libdraw3d_c.so
    -DEXPECTED=${SOURCE_DIR}/tests/capi/draw3d_c.exports -P ${SOURCE_DIR}/tests/capi/CheckExports.cmake)

# No helper header of the library's insides is installed.
set(include ${WORK_DIR}/prefix/include/draw3d)
foreach(header draw3d.h draw3d_c.h io/Design.h io/png/PngWriter.h look/Look.h look/LinearLight.h api/Render.h)
    if(NOT EXISTS ${include}/${header})
        message(FATAL_ERROR "${header} is not installed")
    endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${include} ${include}/*)
foreach(header ${installed})
    if(header MATCHES "Numeric|ByteReader|FormatReaders|StitchCursor|cli/"
       OR (header MATCHES "^api/" AND NOT header MATCHES "^api/Render(Settings)?\\.h$"))
        message(FATAL_ERROR "an internal header is installed: ${header}")
    endif()
endforeach()
# Each installed header compiles on its own with the install's include folder
# alone on the path: what it includes is installed, under draw3d/.
find_program(CXX_COMPILER NAMES c++ g++ clang++ REQUIRED)
foreach(header ${installed})
    if(header MATCHES "\\.h$")
        run(${CXX_COMPILER} -std=c++17 -fsyntax-only -x c++ -I${WORK_DIR}/prefix/include ${include}/${header})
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

# 4. a C program built as C99 with the flags pkg-config gives, and a C++ one
# with those of the readers, which must bind to them and not to the C
# interface; each with the run path the README tells callers of a prefix
# outside the loader's path to set.
find_program(PKG_CONFIG pkg-config REQUIRED)
find_program(C_COMPILER NAMES cc gcc clang REQUIRED)
find_program(READELF readelf REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/prefix/lib/pkgconfig)
function(pkg_config_flags variable)
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${ARGN} OUTPUT_VARIABLE flags RESULT_VARIABLE result
        ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config ${ARGN}: ${error}")
    endif()
    list(GET ARGN 0 library)
    execute_process(COMMAND ${PKG_CONFIG} --variable=libdir ${library} OUTPUT_VARIABLE libdir
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags} -Wl,-rpath,${libdir}")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()
pkg_config_flags(flags draw3d-c libpng)
set(compare ${WORK_DIR}/render_compare)
run(${C_COMPILER} -std=c99 -pedantic-errors -Wall -Wextra -Werror ${SOURCE_DIR}/tests/capi/RenderCompare.c
    -o ${compare} ${flags})
pkg_config_flags(io_flags draw3d-io)
set(io_program ${WORK_DIR}/pkg_config_io)
run(${CXX_COMPILER} -std=c++17 ${consumer_src}/io_main.cpp -o ${io_program} ${io_flags})
run(${io_program})
execute_process(COMMAND ${READELF} -d ${io_program} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "libdraw3d_c" OR NOT dynamic MATCHES "libdraw3d-io")
    message(FATAL_ERROR "a program of draw3d-io's flags needs other libraries than draw3d-io's:\n${dynamic}")
endif()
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
run(${compare} ${WORK_DIR}/example_cpp.png ${design} --width 200)

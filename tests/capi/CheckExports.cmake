# cmake -DNM=nm -DLIBRARY=libdraw3d_c.so -DEXPECTED=draw3d_c.exports -P CheckExports.cmake
# Compares the names a shared library defines for others (its dynamic symbol
# table) with the list it is meant to export, the one the DLL is checked
# against (less what only Windows has), and fails naming every name that is missing or extra.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${LIBRARY} failed: ${error}")
endif()
string(REPLACE "\n" ";" lines "${dump}")
set(actual)
foreach(line ${lines})
    # "name type value size"; the version nodes the linker adds are no functions.
    if(line MATCHES "^([^ ]+) ([A-Za-z])" AND NOT CMAKE_MATCH_2 STREQUAL "A")
        string(REGEX REPLACE "@.*" "" name "${CMAKE_MATCH_1}")
        list(APPEND actual "${name}")
    endif()
endforeach()
list(REMOVE_DUPLICATES actual)
list(SORT actual)

file(STRINGS ${EXPECTED} expected)
# It paints on a Windows device context, and is there only on Windows.
list(REMOVE_ITEM expected draw3d_paint_hdc)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    list(LENGTH extra extra_count)
    message(FATAL_ERROR "${LIBRARY}: missing exports: ${missing}\n${extra_count} exports not meant: ${extra}")
endif()

# cmake -DOBJDUMP=... -DLIBRARY=draw3d.dll -DEXPECTED=draw3d.exports [-DALSO=other.dll] -P CheckDll.cmake
# Compares the names a DLL exports with the list it is meant to export, one
# name a line, sorted, and fails naming every name that is missing or extra;
# and checks that it loads nothing but the system's own DLLs (and ALSO).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed: ${error}")
endif()

# The name table: "[Ordinal/Name Pointer] Table" then lines "[   n] name" up to a blank line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start LESS 0)
    message(FATAL_ERROR "${LIBRARY} has no export name table")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)
string(REGEX REPLACE "\n[ \t]*\n.*" "" table "${table}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
set(actual)
foreach(entry ${entries})
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    list(APPEND actual "${name}")
endforeach()
list(SORT actual)

file(STRINGS ${EXPECTED} expected)
list(SORT expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    message(FATAL_ERROR "${LIBRARY} exports differ from ${EXPECTED}\n"
        "not exported:\n  ${missing_text}\nexported, not listed:\n  ${extra_text}")
endif()
# The system's DLLs; the compiler's runtimes (libstdc++, libgcc, winpthread) are linked in.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import ${imports})
    string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|user32|gdi32|msvcrt|ole32|oleaut32|windowscodecs|advapi32)\\.dll$"
       AND NOT dll IN_LIST ALSO)
        message(FATAL_ERROR "${LIBRARY} needs ${dll}, which is not a system DLL")
    endif()
endforeach()

list(LENGTH actual count)
message(STATUS "${count} names exported, as expected")

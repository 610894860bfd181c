# The manual page against its source and the command: the page, set as text
# by groff, says word for word what docs/command.md says; every option that
# `draw3d --help` lists is described in it; and `cmake --install` puts the
# page and the bash completion where they belong.
# Usage: cmake -DCOMMAND=draw3d -DBUILD=build-folder -DPAGE=draw3d.1 -DSOURCE=docs/command.md
#              -DGROFF=groff -P ManPageTest.cmake
#
# The words are runs of letters and digits, and runs of hyphens, which carry
# the options and the dash of standard input; other punctuation is the
# Markdown's or the typesetter's. A line of the source that starts with "- "
# is a list item only where a list may start or go on (after a blank line or
# inside a list); elsewhere its hyphen is a word of the text, so that a
# sentence whose wrapped line begins with a dash, which Markdown readers take
# for a new list item, fails here.

# The tokens of TEXT, as a list in VARIABLE. The characters that CMake lists
# treat specially are none of them.
function(words text variable)
    string(REGEX REPLACE "[][;\\]" " " text "${text}")
    string(REGEX MATCHALL "[A-Za-z0-9]+|-+" found "${text}")
    set(${variable} "${found}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE} markdown)
string(REGEX REPLACE "[][;\\]" " " markdown "${markdown}")
string(REPLACE "\n" ";" lines "${markdown}")
set(text "")
set(inList FALSE)
set(previousBlank TRUE)
set(previous "")
foreach(line IN LISTS lines)
    if(line MATCHES "^# ")
        # The page's name: its title line, not its text.
        continue()
    endif()
    if(line MATCHES "^ *$")
        set(previousBlank TRUE)
        continue()
    endif()
    if(line MATCHES "^\\|[-| :]+\\|$")
        # A table's rule: the header row above it is no part of the page.
        string(LENGTH "${text}" length)
        string(LENGTH "${previous}" previousLength)
        math(EXPR keep "${length} - ${previousLength} - 1")
        string(SUBSTRING "${text}" 0 ${keep} text)
        set(previous "")
        set(previousBlank FALSE)
        continue()
    endif()
    if(line MATCHES "^ *- ")
        if(previousBlank OR inList)
            set(inList TRUE)
            string(REGEX REPLACE "^ *- " "" line "${line}")
        endif()
    elseif(previousBlank AND NOT line MATCHES "^  ")
        set(inList FALSE)
    endif()
    string(APPEND text "\n${line}")
    set(previous "${line}")
    set(previousBlank FALSE)
endforeach()
words("${text}" expected)

if(NOT EXISTS "${GROFF}")
    message(FATAL_ERROR "groff not found (Debian: groff-base): it sets the manual page as text")
endif()
set(ENV{GROFF_NO_SGR} 1)
execute_process(COMMAND ${GROFF} -man -t -rcR=1 -Tutf8 -P-c -P-b -P-u ${PAGE}
    OUTPUT_VARIABLE shown RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not set ${PAGE} as text")
endif()
# The running head and foot (name, section, version) are not the source's.
string(STRIP "${shown}" shown)
string(FIND "${shown}" "\n" headEnd)
string(FIND "${shown}" "\n" footStart REVERSE)
math(EXPR bodyLength "${footStart} - ${headEnd}")
string(SUBSTRING "${shown}" ${headEnd} ${bodyLength} shown)
words("${shown}" got)

list(LENGTH expected expectedCount)
if(expectedCount LESS 2000)
    message(FATAL_ERROR "${SOURCE}: only ${expectedCount} words")
endif()
if(NOT expected STREQUAL got)
    list(LENGTH got gotCount)
    set(at 0)
    while(at LESS expectedCount AND at LESS gotCount)
        list(GET expected ${at} left)
        list(GET got ${at} right)
        if(NOT left STREQUAL right)
            break()
        endif()
        math(EXPR at "${at} + 1")
    endwhile()
    math(EXPR from "${at} - 12")
    if(from LESS 0)
        set(from 0)
    endif()
    list(SUBLIST expected ${from} 24 expectedNear)
    list(SUBLIST got ${from} 24 gotNear)
    string(JOIN " " expectedNear ${expectedNear})
    string(JOIN " " gotNear ${gotNear})
    message(FATAL_ERROR "the manual page's words part from ${SOURCE}'s at word ${at}:\n"
        "  source: ${expectedNear}\n  page:   ${gotNear}")
endif()

execute_process(COMMAND ${COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "draw3d --help failed")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]+" options "${help}")
list(REMOVE_DUPLICATES options)
set(missing "")
foreach(option IN LISTS options)
    if(NOT shown MATCHES "(^|[^a-z-])${option}([^a-z-]|$)")
        list(APPEND missing ${option})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "options in --help but not in docs/command.md: ${missing}")
endif()

set(prefix ${CMAKE_CURRENT_BINARY_DIR}/man-page-install)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
foreach(installed share/man/man1/draw3d.1 share/bash-completion/completions/draw3d)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "cmake --install does not install ${installed}")
    endif()
endforeach()
file(REMOVE_RECURSE ${prefix})

# Completes the staging folder for the installer and writes the NSIS lines
# that install each file and remove it again, folders last, so that the
# uninstaller removes exactly what the installer put there. Run as a script:
#   cmake -DSTAGE=stage -DGROFF=groff -DREADME=README.md -DDOCS=docs -DOUTPUT=dir -P StageFiles.cmake

cmake_minimum_required(VERSION 3.25)

# Windows users get the manual page as text, and no bash completion.
set(page ${STAGE}/share/man/man1/draw3d.1)
set(ENV{GROFF_NO_SGR} 1)
execute_process(COMMAND ${GROFF} -man -t -rHY=0 -Tutf8 -P-c -P-b -P-u ${page} OUTPUT_FILE ${STAGE}/share/doc/draw3d/draw3d.txt
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "groff could not set the manual page as text")
endif()
file(REMOVE_RECURSE ${STAGE}/share/man ${STAGE}/share/bash-completion)
# The README and the documents and pictures it links to, in their places beside it.
file(COPY ${README} DESTINATION ${STAGE})
file(COPY ${DOCS} DESTINATION ${STAGE} FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# The thumbnail handler has a section of its own, which registers it.
file(REMOVE ${STAGE}/bin/draw3d-shell.dll)

file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install "")
set(uninstall "")
set(folders "")
set(current "-")
foreach(file ${files})
    get_filename_component(folder ${file} DIRECTORY)
    string(REPLACE "/" "\\" windowsFolder "${folder}")
    string(REPLACE "/" "\\" windowsFile "${file}")
    if(NOT folder STREQUAL current)
        if(folder)
            string(APPEND install "SetOutPath \"$INSTDIR\\${windowsFolder}\"\n")
        else()
            string(APPEND install "SetOutPath \"$INSTDIR\"\n")
        endif()
        set(current "${folder}")
        # The folder and those it is in, each once.
        while(folder AND NOT folder IN_LIST folders)
            list(APPEND folders "${folder}")
            get_filename_component(folder ${folder} DIRECTORY)
        endwhile()
    endif()
    string(APPEND install "File \"${STAGE}/${file}\"\n")
    string(APPEND uninstall "Delete \"$INSTDIR\\${windowsFile}\"\n")
endforeach()
# Deepest first: a folder is removed only once it is empty.
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
    string(REPLACE "/" "\\" windowsFolder "${folder}")
    string(APPEND uninstall "RMDir \"$INSTDIR\\${windowsFolder}\"\n")
endforeach()
file(WRITE ${OUTPUT}/install-files.nsh "${install}")
file(WRITE ${OUTPUT}/uninstall-files.nsh "${uninstall}")

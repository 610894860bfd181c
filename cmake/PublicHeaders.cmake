# Callers include the installed headers as <draw3d/io/Design.h>, with only
# the include folder above draw3d/ on their path, so that none of the
# library's folder names (io/, platform/) can meet one of theirs. Inside the
# repository the headers include each other from its root ("io/Design.h");
# their copies for callers, in the build tree and installed, include each
# other as "draw3d/io/Design.h" instead. The build tree's copies are under
# include/ of the build folder, which the libraries give their callers there.

set(DRAW3D_HEADER_ROOT ${PROJECT_BINARY_DIR}/include)

# draw3d_public_headers(TARGET target HEADERS header...): the headers, named
# from the repository's root, copied for callers of the target and installed.
function(draw3d_public_headers)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET" "HEADERS")
    set(copies "")
    foreach(header ${arg_HEADERS})
        set(copy ${DRAW3D_HEADER_ROOT}/draw3d/${header})
        add_custom_command(OUTPUT ${copy}
            COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${header} -DOUT=${copy}
                -P ${PROJECT_SOURCE_DIR}/cmake/CallerHeader.cmake
            DEPENDS ${PROJECT_SOURCE_DIR}/${header} ${PROJECT_SOURCE_DIR}/cmake/CallerHeader.cmake
            COMMENT "Header for callers: draw3d/${header}" VERBATIM)
        list(APPEND copies ${copy})
        get_filename_component(folder ${header} DIRECTORY)
        install(FILES ${copy} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/draw3d/${folder})
    endforeach()
    add_custom_target(${arg_TARGET}_headers DEPENDS ${copies})
    add_dependencies(${arg_TARGET} ${arg_TARGET}_headers)
    target_include_directories(${arg_TARGET} INTERFACE
        $<BUILD_INTERFACE:${DRAW3D_HEADER_ROOT}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

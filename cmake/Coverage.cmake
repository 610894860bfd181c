# The coverage report of the coverage preset: after the tests have run,
# `cmake --build --preset coverage-report` gathers what gcov counted in the
# library, the readers and the command (not the tests, benchmarks and fuzz
# targets themselves) and writes an HTML report to coverage/html in the
# build folder, with a summary on the console.
find_program(DRAW3D_LCOV lcov REQUIRED)
find_program(DRAW3D_GENHTML genhtml REQUIRED)

set(DRAW3D_COVERAGE_DIR ${CMAKE_BINARY_DIR}/coverage)
add_custom_target(coverage_report
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DRAW3D_COVERAGE_DIR}
    COMMAND ${DRAW3D_LCOV} --quiet --capture --no-external --directory ${CMAKE_BINARY_DIR}
        --base-directory ${PROJECT_SOURCE_DIR} --output-file ${DRAW3D_COVERAGE_DIR}/counted.info
    COMMAND ${DRAW3D_LCOV} --quiet --remove ${DRAW3D_COVERAGE_DIR}/counted.info
        "${PROJECT_SOURCE_DIR}/tests/*" "${PROJECT_SOURCE_DIR}/bench/*" "${PROJECT_SOURCE_DIR}/fuzz/*"
        --output-file ${DRAW3D_COVERAGE_DIR}/draw3d.info
    COMMAND ${DRAW3D_GENHTML} --quiet --output-directory ${DRAW3D_COVERAGE_DIR}/html ${DRAW3D_COVERAGE_DIR}/draw3d.info
    COMMAND ${DRAW3D_LCOV} --summary ${DRAW3D_COVERAGE_DIR}/draw3d.info
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Gathering the coverage of the tests run"
    VERBATIM)

# cmake -DIN=io/Design.h -DOUT=.../draw3d/io/Design.h -P CallerHeader.cmake
# Copies a header for callers: its includes of the library's own headers,
# named from the repository's root, become includes under draw3d/.
file(READ ${IN} text)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"draw3d/\\1\"" text "${text}")
file(WRITE ${OUT} "${text}")

# The same commit gives the same bytes wherever it is checked out and built:
# file names that the compiler writes into the objects (__FILE__, debug
# information) are relative to the checkout, and the build tree is "build",
# however the folders are named on this machine (the most specific last: the
# compiler takes the last map that matches).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# zlib (static) and the minizip that tools/setup/deps.sh built into ${TOLVANE_DEPS}.
find_library(ZLIB_A NAMES libz.a REQUIRED)
add_library(zlib_static INTERFACE)
target_link_libraries(zlib_static INTERFACE ${ZLIB_A})
add_library(minizip STATIC IMPORTED)
set_target_properties(minizip PROPERTIES IMPORTED_LOCATION ${TOLVANE_DEPS}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_DEPS}/include INTERFACE_LINK_LIBRARIES zlib_static)

# zlib (static) and the minizip that tools/setup/deps.sh built into ${TOLVANE_DEPS}.
find_library(ZLIB_A NAMES libz.a REQUIRED)
add_library(zlib_static INTERFACE)
target_link_libraries(zlib_static INTERFACE ${ZLIB_A})
add_library(minizip STATIC IMPORTED)
set_target_properties(minizip PROPERTIES IMPORTED_LOCATION ${TOLVANE_DEPS}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_DEPS}/include INTERFACE_LINK_LIBRARIES zlib_static)
# zstd from the same deps: the decoder alone for the installer, the encoder
# (with its worker threads) beside it for the payload tool.
add_library(zstd_decode STATIC IMPORTED)
set_target_properties(zstd_decode PROPERTIES IMPORTED_LOCATION ${TOLVANE_DEPS}/lib/libzstd_decode.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_DEPS}/include)
find_package(Threads REQUIRED)
add_library(zstd_encode STATIC IMPORTED)
set_target_properties(zstd_encode PROPERTIES IMPORTED_LOCATION ${TOLVANE_DEPS}/lib/libzstd_encode.a
  INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_DEPS}/include INTERFACE_LINK_LIBRARIES "zstd_decode;Threads::Threads")

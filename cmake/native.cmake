# The native tree (build/native, the host's compiler): the payload tool for
# Linux build machines and CI, with minizip built from the same sources as the
# Windows flavours' and the unpacker's portable rules and reading, and the
# tests of both.
# With TOLVANE_FUZZ (build/fuzz, clang) the same code under the sanitizers,
# and the fuzz targets over the payload reader.
add_compile_options(-Wall -Wextra)
include_directories(${CMAKE_SOURCE_DIR})
include(cmake/reproducible.cmake)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(TOLVANE_FUZZ)
  set(TOLVANE_DEPS ${CMAKE_SOURCE_DIR}/build/deps/fuzz)
  # Any undefined behaviour stops the run, so that the fuzzer records it.
  add_compile_options(-g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
else()
  set(TOLVANE_DEPS ${CMAKE_SOURCE_DIR}/build/deps/native)
endif()
include(cmake/minizip.cmake)

add_subdirectory(services/unpack)
add_subdirectory(tools/pack)
if(TOLVANE_TESTS)
  enable_testing()
  include(cmake/testing.cmake)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/pack)
  add_subdirectory(tests/tools)
  add_subdirectory(bench/install)
endif()
if(TOLVANE_TESTS OR TOLVANE_FUZZ)
  add_subdirectory(tests/unpack)
endif()
if(TOLVANE_FUZZ)
  add_subdirectory(tests/fuzz)
endif()

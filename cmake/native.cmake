# The native tree (build/native, the host's compiler): the payload tool for
# Linux build machines and CI, with minizip built from the same sources as the
# Windows flavours' and the unpacker's portable rules, and the tool's own tests.
add_compile_options(-Wall -Wextra)
include_directories(${CMAKE_SOURCE_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(TOLVANE_DEPS ${CMAKE_SOURCE_DIR}/build/deps/native)
include(cmake/minizip.cmake)

add_subdirectory(services/unpack)
add_subdirectory(tools/pack)
if(TOLVANE_TESTS)
  enable_testing()
  include(cmake/testing.cmake)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/pack)
endif()

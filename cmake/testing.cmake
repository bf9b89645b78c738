# tolvane_test_seat(NAME ALONE): where test NAME runs on Wine. The x64 suite
# runs two tests at a time, each in a seat of its own: a Wine prefix, home and
# X display (tests/harness/env.sh). ALONE: the test needs its prefix to itself
# (it maps drives, restarts the server or watches C:\), so it takes a whole
# seat; any other test shares its seat with at most one more. The 32-bit suite
# has one prefix: there such a test runs alone. Every test on Wine says where
# it runs; tests/harness/run-x64.sh refuses a suite in which one does not.
function(tolvane_test_seat name alone)
  if(TOLVANE_FLAVOUR STREQUAL "x64")
    if(alone)
      set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "seat:2")
    else()
      set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "seat:1")
    endif()
  else()
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ${alone})
  endif()
endfunction()

# tolvane_gtest(NAME SOURCES... [LIBS libs...] [LABELS labels...])
# A GoogleTest program run on Wine as one ctest test.
function(tolvane_gtest name)
  cmake_parse_arguments(T "RUN_SERIAL" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(TARGET tolvane_test_headers)
    target_precompile_headers(${name} REUSE_FROM tolvane_test_headers)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TOLVANE_BUILD=${CMAKE_BINARY_DIR}" LABELS "${T_LABELS}")
  tolvane_test_seat(${name} ${T_RUN_SERIAL})
endfunction()

# tolvane_script_test(NAME SCRIPT [RUN_SERIAL] [LABELS labels...] [ARGS args...])
# A bash script that drives real programs on Wine (and Xvfb); it sources
# tests/harness/lib.sh. ARGS are the script's parameters, so that one script
# runs as several tests (at several display scales, say).
function(tolvane_script_test name script)
  cmake_parse_arguments(T "RUN_SERIAL" "" "LABELS;ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${script} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TOLVANE_BUILD=${CMAKE_BINARY_DIR}" LABELS "${T_LABELS}")
  tolvane_test_seat(${name} ${T_RUN_SERIAL})
endfunction()


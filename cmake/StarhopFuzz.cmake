# starhop_fuzz(<name> SOURCES ... [DEPS ...]): one fuzz target and its seed folder,
# fuzz/<folder>/seeds/<name>/, which must exist and hold at least one seed.
#
# With STARHOP_FUZZ (clang) the target is a libFuzzer binary; otherwise the same entry point is
# linked with fuzz/replay_main.cpp as <name>_replay. Either way a test "fuzz_replay.<name>" runs
# every seed once, so the ordinary builds (and CI's AddressSanitizer run) replay each corpus and a
# fixed crash kept as a seed cannot come back unnoticed.
function(starhop_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzz target ${name} has no seed folder ${seeds}")
  endif()
  if(STARHOP_FUZZ)
    set(binary ${name})
    add_executable(${binary} ${ARG_SOURCES})
    target_compile_options(${binary} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${binary} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(command ${binary} -runs=0 ${seeds})
  else()
    set(binary ${name}_replay)
    add_executable(${binary} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    set(command ${binary} ${seeds})
  endif()
  target_link_libraries(${binary} PRIVATE starhop_options ${ARG_DEPS})
  # For settings a caller adds to the binary just declared.
  set(STARHOP_LAST_FUZZ_BINARY ${binary} PARENT_SCOPE)
  if(STARHOP_TESTS OR STARHOP_FUZZ)
    add_test(NAME fuzz_replay.${name} COMMAND ${command})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endfunction()

# The project's target kinds (libraries, tests, benchmarks) and the compile settings they share.
add_library(starhop_options INTERFACE)
target_compile_options(starhop_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wimplicit-fallthrough -Wconversion -Wsign-conversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>
  # GCC 12 reports false -Wrestrict hits inside std::string concatenation at -O2.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(STARHOP_WERROR)
  target_compile_options(starhop_options INTERFACE -Werror)
endif()
if(STARHOP_SANITIZE)
  target_compile_options(starhop_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(starhop_options INTERFACE -fsanitize=address,undefined)
endif()
if(STARHOP_TSAN)
  target_compile_options(starhop_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(starhop_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(starhop_options INTERFACE ${PROJECT_SOURCE_DIR})

# starhop_library(<name> SOURCES ... DEPS ...): one static library per subsystem folder.
function(starhop_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC starhop_options ${ARG_DEPS})
endfunction()

# starhop_test(<name> SOURCES ... DEPS ...): one GoogleTest executable per tests/ folder.
function(starhop_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE starhop_options starhop_test_support ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "STARHOP_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# starhop_bench(<name> SOURCES ... DEPS ...)
function(starhop_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # Every benchmark program counts its heap allocations the same way.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/allocation_counter.cpp)
  target_link_libraries(${name} PRIVATE starhop_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

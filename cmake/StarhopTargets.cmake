# The project's target kinds (libraries, tests, benchmarks) and the compile settings they share.
add_library(starhop_options INTERFACE)
target_compile_options(starhop_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wimplicit-fallthrough -Wconversion -Wsign-conversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>
  # GCC 12 reports false -Wrestrict hits inside std::string concatenation at -O2.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  # No fused multiply-add: a level re-played on another build (the browser's, a score server's)
  # must round every step the same way to reach the same result.
  -ffp-contract=off)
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

# Includes are written from the top of the tree ("engine/log.h"), but no target sees the whole tree:
# each gets an include root of its own in the build tree that holds links to just the folders (or
# single headers) it exposes, so including a folder a target does not link fails to compile. The
# roots are made afresh at every configure, so a folder dropped from a list is no longer reachable.
set(STARHOP_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)
file(REMOVE_RECURSE ${STARHOP_INCLUDE_ROOTS})

# starhop_expose(<target> <INTERFACE|PUBLIC|PRIVATE> <path>...): puts each path of the source tree
# (a folder or a header, relative to the top) on <target>'s include path under its own name.
function(starhop_expose target scope)
  set(root ${STARHOP_INCLUDE_ROOTS}/${target})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "${target} exposes ${path}, which is not in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# starhop_library(<name> [FOLDERS <folder>...] [HEADERS <header>...] SOURCES ... DEPS ...): one static
# library per subsystem. It exposes its FOLDERS (default: the folder it is declared in) or, for a
# library that owns only part of a folder, just its HEADERS, to itself and to whatever links it.
# <name>_headers carries the same include roots without the code, for targets that compile a few of
# the library's sources themselves (the fuzz targets).
function(starhop_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;HEADERS;SOURCES;DEPS" ${ARGN})
  if(NOT ARG_FOLDERS AND NOT ARG_HEADERS)
    file(RELATIVE_PATH ARG_FOLDERS ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_library(${name}_headers INTERFACE)
  starhop_expose(${name}_headers INTERFACE ${ARG_FOLDERS} ${ARG_HEADERS})
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      get_target_property(aliased ${dep} ALIASED_TARGET)
      if(aliased)
        set(dep ${aliased})
      endif()
    endif()
    if(TARGET ${dep}_headers)
      target_link_libraries(${name}_headers INTERFACE ${dep}_headers)
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC starhop_options ${name}_headers ${ARG_DEPS})
endfunction()

# starhop_support(<name> <path>...): an interface target that exposes the support code of the
# tests, benchmarks or tools under <path>... to what links it.
function(starhop_support name)
  add_library(${name} INTERFACE)
  starhop_expose(${name} INTERFACE ${ARGN})
endfunction()

# The temporary folder that removes itself: the tests' own, shared with benchmarks and fuzz targets
# that write files.
starhop_support(starhop_temp_folder tests/support/temp_folder.h)

# starhop_test(<name> SOURCES ... DEPS ...): one GoogleTest executable per tests/ folder.
function(starhop_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The fixtures of this folder, for this test and for those of other folders that share them.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  starhop_support(${name}_fixtures ${folder})
  target_link_libraries(${name}_fixtures INTERFACE starhop_test_support)
  target_link_libraries(${name} PRIVATE starhop_options ${name}_fixtures ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "STARHOP_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# starhop_bench(<name> SOURCES ... DEPS ...)
function(starhop_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # Every benchmark program counts its heap allocations the same way.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/allocation_counter.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  starhop_expose(${name} PRIVATE ${folder})
  target_link_libraries(${name} PRIVATE starhop_options starhop_bench_support ${ARG_DEPS} benchmark::benchmark)
endfunction()

# starhop_add_subfolders(): adds every subfolder of the current folder that has a CMakeLists.txt,
# in name order: tests/, bench/ and fuzz/ hold one per subsystem, mirroring the source tree, and a
# new one takes part as soon as it has its CMakeLists.txt.
function(starhop_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# starhop_layer_notes(<folder>...): a header a target does not link is not "No such file or
# directory" but an error that names the rule. Every header of these folders gets a one-line
# stand-in under layer-notes/, searched only after every real include path (-idirafter), so it is
# reached only when the target cannot see the real header.
function(starhop_layer_notes)
  set(root ${PROJECT_BINARY_DIR}/layer-notes)
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      file(WRITE ${root}/${header}
        "#error \"${header} is out of this target's reach: it does not link the library that owns ${header}. "
        "Includes point down the layers only; the table in tests/structure/include_rules_test.cpp says which "
        "folder may include which (docs/CONVENTIONS.md, Files and folders).\"\n")
    endforeach()
  endforeach()
  target_compile_options(starhop_options INTERFACE "SHELL:-idirafter ${root}")
endfunction()

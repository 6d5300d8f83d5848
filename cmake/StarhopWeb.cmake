# The browser build (emscripten): the libraries scripts/web.sh built to wasm under
# STARHOP_WEB_DEPS stand in for the ones find_package and pkg-config find on the desktop, under the
# same target names, so the subsystem folders link them unchanged.
if(NOT STARHOP_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs -DSTARHOP_WEB_DEPS=<folder> (scripts/web.sh sets it)")
endif()

# Threads need SharedArrayBuffer: the page is served cross-origin isolated (scripts/web.sh serve).
set(STARHOP_WEB_FLAGS -pthread)
add_compile_options(${STARHOP_WEB_FLAGS})
add_link_options(${STARHOP_WEB_FLAGS})
# Parsers throw across their boundary: the browser's own exception handling keeps that cheap.
add_compile_options(-fwasm-exceptions)
# Coroutines hand over to each other by tail calls (Chrome 112, Safari 18.2 and later run them).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# EM_ASM blocks name their arguments $0, $1, ... (after -Wpedantic, which would warn of them).
target_compile_options(starhop_options INTERFACE -Wno-dollar-in-identifier-extension)
# Its clang finds the coroutine names through the shim below and warns that they are experimental.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fwasm-exceptions)
# emscripten's libc++ lacks a few C++20 pieces; the shims fill them in one place.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/compat ${STARHOP_WEB_DEPS}/include)

function(starhop_web_library target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${STARHOP_WEB_DEPS}/lib/${lib})
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

set(CMAKE_THREAD_LIBS_INIT "-pthread")
set(Threads_FOUND TRUE)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
starhop_web_library(SQLite::SQLite3 libsqlite3.a)
starhop_web_library(OpenSSL::Crypto libcrypto.a)
starhop_web_library(starhop_web_ogg libogg.a)
starhop_web_library(PkgConfig::VORBISFILE libvorbis.a starhop_web_ogg)
starhop_web_library(PkgConfig::SNDFILE libsndfile.a)
starhop_web_library(PkgConfig::AUBIO libaubio.a)
starhop_web_library(PkgConfig::EBUR128 libebur128.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set(CLI11_FOUND TRUE)

# Debian's libstb-dev has the stb headers; their code is compiled here for wasm.
add_library(starhop_stb STATIC ${PROJECT_SOURCE_DIR}/platform/web/stb_implementations.c)
target_include_directories(starhop_stb SYSTEM PUBLIC ${STARHOP_WEB_DEPS}/include/stb)

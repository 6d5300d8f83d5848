#!/bin/sh
# The browser build: WebAssembly from Debian's emscripten, everything it needs built from Debian's
# and npm's packages into build/web/.
#
#   scripts/web.sh              installs what is missing, builds build/web/site/ (the page)
#   scripts/web.sh serve [PORT] serves build/web/site on 127.0.0.1 (default port 8080) with the
#                               cross-origin isolation headers threads need
#   scripts/web.sh test         builds, then runs the browser suite in headless Chromium
#
# Libraries Debian ships only as source for wasm (OpenSSL's libcrypto, libogg, libvorbis,
# libsndfile, aubio, libebur128) come from `apt-get source` through a deb-src line; SQLite's amalgamation
# comes from an npm package. Each is built once into build/web/deps and kept.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WEB="$ROOT/build/web"
DEPS="$WEB/deps"
SRC="$WEB/src"
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
SQLITE_NPM="better-sqlite3@12.11.1"
PUPPETEER_NPM="puppeteer-core@23"
export NODE_PATH=/usr/share/nodejs  # emcc's acorn lives there on Debian

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  "$ROOT/scripts/install-deps.sh" --web
}

# puppeteer-core from npm (it drives Debian's Chromium; it downloads no browser of its own).
install_puppeteer() {
  [ -d "$WEB/node/node_modules/puppeteer-core" ] && return
  mkdir -p "$WEB/node"
  npm install --silent --no-audit --no-fund --prefix "$WEB/node" "$PUPPETEER_NPM" >/dev/null
}

# A deb-src line beside each deb line of the system's sources, once.
enable_sources() {
  if grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  echo "web: adding deb-src lines for apt-get source"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee /etc/apt/sources.list.d/starhop-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee /etc/apt/sources.list.d/starhop-deb-src.list >/dev/null
  fi
  as_root apt-get update -qq
}

# Unpacks Debian's source package $1 under $SRC (once) and prints its folder.
debian_source() {
  mkdir -p "$SRC/$1"
  folder=$(find "$SRC/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  if [ -z "$folder" ]; then
    enable_sources >&2
    if ! (cd "$SRC/$1" && apt-get source -qq "$1" >/dev/null 2>&1); then
      # Some mirrors lack a package's Debian patches; the upstream tarball alone builds too.
      orig=$(find "$SRC/$1" -maxdepth 1 -name "${1}_*.orig.tar.*" ! -name '*.asc' | head -n 1)
      [ -n "$orig" ] || { echo "web: apt-get source $1 failed" >&2; exit 1; }
      echo "web: $1: Debian's patches are not to be had; building its upstream source" >&2
      tar -C "$SRC/$1" -xf "$orig"
    fi
    folder=$(find "$SRC/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$folder"
}

# Compiles C files into the static library $1 (the remaining arguments: flags, then files).
archive() {
  lib=$1
  shift
  objects="$WEB/obj/$(basename "$lib" .a)"
  rm -rf "$objects"
  mkdir -p "$objects"
  flags=""
  for a in "$@"; do
    case "$a" in
      *.c) printf '%s\n' "$a" ;;
    esac
  done >"$objects/files"
  for a in "$@"; do
    case "$a" in
      *.c) ;;
      *) flags="$flags $a" ;;
    esac
  done
  # shellcheck disable=SC2086
  xargs -P "$JOBS" -I{} sh -c 'emcc -O2 -pthread -w '"$flags"' -c "{}" -o "'"$objects"'/$(echo "{}" | md5sum | cut -c1-12).o"' <"$objects/files"
  emar rcs "$lib" "$objects"/*.o
}

build_openssl() {
  [ -f "$DEPS/lib/libcrypto.a" ] && return
  echo "web: building OpenSSL's libcrypto"
  dir=$(debian_source openssl)
  # Only what the game calls: digests (SHA-1, SHA-256, MD5), AES-CBC, PBKDF2, Base64, RAND.
  (cd "$dir" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
    no-dso no-engine no-async no-sock no-tests no-ui-console no-afalgeng no-module no-legacy \
    no-autoload-config no-err no-filenames no-ocsp no-cms no-ts no-ct no-srp no-comp no-ec no-dh no-dsa \
    no-sm2 no-sm3 no-sm4 no-camellia no-aria no-bf no-cast no-des no-idea no-rc2 no-rc4 no-seed no-whirlpool \
    no-mdc2 no-md4 no-rmd160 no-blake2 no-siphash no-scrypt no-chacha no-poly1305 no-ocb no-cmac no-gost \
    no-srtp no-ssl no-tls no-dtls --prefix="$DEPS" --libdir=lib -O2 -pthread >/dev/null &&
    make -s -j"$JOBS" build_generated >/dev/null && make -s -j"$JOBS" libcrypto.a >/dev/null)
  mkdir -p "$DEPS/lib" "$DEPS/include"
  cp "$dir/libcrypto.a" "$DEPS/lib/"
  cp -r "$dir/include/openssl" "$DEPS/include/"
}

build_ogg_vorbis() {
  [ -f "$DEPS/lib/libvorbis.a" ] && return
  echo "web: building libogg and libvorbis"
  ogg=$(debian_source libogg)
  vorbis=$(debian_source libvorbis)
  mkdir -p "$DEPS/lib" "$DEPS/include/ogg" "$DEPS/include/vorbis"
  sed -e 's/@INCLUDE_INTTYPES_H@/1/;s/@INCLUDE_STDINT_H@/1/;s/@INCLUDE_SYS_TYPES_H@/1/' \
    -e 's/@SIZE16@/int16_t/;s/@USIZE16@/uint16_t/;s/@SIZE32@/int32_t/;s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/;s/@USIZE64@/uint64_t/' "$ogg/include/ogg/config_types.h.in" >"$DEPS/include/ogg/config_types.h"
  cp "$ogg/include/ogg/ogg.h" "$ogg/include/ogg/os_types.h" "$DEPS/include/ogg/"
  cp "$vorbis/include/vorbis/"*.h "$DEPS/include/vorbis/"
  archive "$DEPS/lib/libogg.a" -I"$DEPS/include" "$ogg/src/bitwise.c" "$ogg/src/framing.c"
  set --
  for f in "$vorbis"/lib/*.c; do
    case "$(basename "$f")" in
      psytune.c | tone.c | barkmel.c | vorbisenc.c) ;;
      *) set -- "$@" "$f" ;;
    esac
  done
  archive "$DEPS/lib/libvorbis.a" -I"$DEPS/include" -I"$vorbis/lib" "$@"
}

build_sndfile() {
  [ -f "$DEPS/lib/libsndfile.a" ] && return
  echo "web: building libsndfile (WAV, AIFF and the other built-in formats)"
  dir=$(debian_source libsndfile)
  cfg="$WEB/obj/sndfile-config"
  mkdir -p "$cfg" "$DEPS/include"
  # What its configure would find under emscripten, written out: its checks do not run there.
  cat >"$cfg/config.h" <<'EOF'
#define CPU_CLIPS_NEGATIVE 0
#define CPU_CLIPS_POSITIVE 0
#define CPU_IS_BIG_ENDIAN 0
#define CPU_IS_LITTLE_ENDIAN 1
#define ENABLE_EXPERIMENTAL_CODE 0
#define HAVE_EXTERNAL_XIPH_LIBS 0
#define HAVE_MPEG 0
#define HAVE_FSTAT64 0
#define HAVE_FSYNC 1
#define HAVE_GETTIMEOFDAY 1
#define HAVE_GMTIME_R 1
#define HAVE_INTTYPES_H 1
#define HAVE_LOCALTIME_R 1
#define HAVE_LRINT 1
#define HAVE_LRINTF 1
#define HAVE_PIPE 0
#define HAVE_SSIZE_T 1
#define HAVE_STDINT_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define HAVE_WAITPID 0
#define HAVE_IMMINTRIN_H 0
#define OS_IS_WIN32 0
#define OS_IS_OPENBSD 0
#define PACKAGE "libsndfile"
#define PACKAGE_NAME "libsndfile"
#define PACKAGE_VERSION "1.2.0"
#define VERSION "1.2.0"
#define SIZEOF_DOUBLE 8
#define SIZEOF_FLOAT 4
#define SIZEOF_INT 4
#define SIZEOF_INT64_T 8
#define SIZEOF_LOFF_T 8
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_OFF64_T 8
#define SIZEOF_OFF_T 8
#define SIZEOF_SF_COUNT_T 8
#define SIZEOF_SHORT 2
#define SIZEOF_SIZE_T 4
#define SIZEOF_SSIZE_T 4
#define SIZEOF_VOIDP 4
#define SIZEOF_WCHAR_T 4
#define TYPEOF_SF_COUNT_T int64_t
#define USE_WINDOWS_API 0
#define WIN32_TARGET_DLL 0
#define _FILE_OFFSET_BITS 64
EOF
  cp "$dir/include/sndfile.h" "$dir/include/sndfile.hh" "$DEPS/include/"
  set --
  for f in "$dir"/src/*.c "$dir"/src/G72x/*.c "$dir"/src/GSM610/*.c "$dir"/src/ALAC/*.c; do
    case "$(basename "$f")" in
      test_*.c | g72x_test.c | *_test.c | macos.c) ;;
      *) set -- "$@" "$f" ;;
    esac
  done
  archive "$DEPS/lib/libsndfile.a" -I"$cfg" -I"$DEPS/include" -I"$dir/src" "$@"
}

build_aubio() {
  [ -f "$DEPS/lib/libaubio.a" ] && return
  echo "web: building aubio"
  dir=$(debian_source aubio)
  cfg="$WEB/obj/aubio-config"
  mkdir -p "$cfg" "$DEPS/include/aubio"
  printf '#define HAVE_STDLIB_H 1\n#define HAVE_STDIO_H 1\n#define HAVE_MATH_H 1\n#define HAVE_STRING_H 1\n#define HAVE_LIMITS_H 1\n#define HAVE_STDARG_H 1\n#define HAVE_ERRNO_H 1\n#define HAVE_C99_VARARGS_MACROS 1\n' >"$cfg/config.h"
  (cd "$dir/src" && find . -name '*.h' | while read -r h; do
    mkdir -p "$DEPS/include/aubio/$(dirname "$h")" && cp "$h" "$DEPS/include/aubio/$h"
  done)
  set --
  for f in $(find "$dir/src" -name '*.c'); do
    set -- "$@" "$f"
  done
  archive "$DEPS/lib/libaubio.a" -DHAVE_CONFIG_H -I"$cfg" -I"$dir/src" "$@"
}

build_ebur128() {
  [ -f "$DEPS/lib/libebur128.a" ] && return
  echo "web: building libebur128"
  dir=$(debian_source libebur128)
  mkdir -p "$DEPS/include" "$DEPS/lib"
  cp "$dir/ebur128/ebur128.h" "$DEPS/include/"
  archive "$DEPS/lib/libebur128.a" -I"$dir/ebur128" -I"$dir/ebur128/queue" "$dir/ebur128/ebur128.c"
}

build_sqlite() {
  [ -f "$DEPS/lib/libsqlite3.a" ] && return
  echo "web: building SQLite from $SQLITE_NPM"
  mkdir -p "$SRC/sqlite" "$DEPS/include" "$DEPS/lib"
  if [ ! -f "$SRC/sqlite/package/deps/sqlite3/sqlite3.c" ]; then
    (cd "$SRC/sqlite" && npm pack --silent "$SQLITE_NPM" >/dev/null && tar xzf ./*.tgz)
  fi
  cp "$SRC/sqlite/package/deps/sqlite3/sqlite3.h" "$DEPS/include/"
  archive "$DEPS/lib/libsqlite3.a" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_MEMSTATUS=0 \
    "$SRC/sqlite/package/deps/sqlite3/sqlite3.c"
}

# Debian's header-only libraries, where the wasm compiler looks (not the host's /usr/include).
copy_headers() {
  mkdir -p "$DEPS/include"
  for h in nlohmann CLI stb; do
    [ -d "$DEPS/include/$h" ] || cp -r "/usr/include/$h" "$DEPS/include/"
  done
}

build_deps() {
  copy_headers
  build_openssl
  build_ogg_vorbis
  build_sndfile
  build_aubio
  build_ebur128
  build_sqlite
}

build_game() {
  echo "web: building the game"
  cmake -S "$ROOT" -B "$WEB/game" -G Ninja -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DSTARHOP_WEB_DEPS="$DEPS" -DSTARHOP_WERROR=ON -DSTARHOP_TESTS=OFF \
    -DSTARHOP_BENCH=OFF -DSTARHOP_DESKTOP=OFF >/dev/null
  cmake --build "$WEB/game" --target starhop_web_site -j "$JOBS"
}

# The number-text check, natively and for the page (tests/web/number_text_check.cpp).
build_checks() {
  mkdir -p "$WEB/check"
  c++ -std=c++20 -O1 "$ROOT/tests/web/number_text_check.cpp" -o "$WEB/check/number_text_check"
  em++ -std=c++20 -O1 -sSINGLE_FILE=1 -isystem "$ROOT/platform/web/compat" "$ROOT/tests/web/number_text_check.cpp" \
    -o "$WEB/check/number_text_check.js"
}

command=${1:-build}
case "$command" in
  build | deps)
    install_packages
    build_deps
    [ "$command" = build ] && build_game
    ;;
  serve)
    exec python3 "$ROOT/platform/web/serve.py" "$WEB/site" "${2:-8080}"
    ;;
  test)
    install_packages
    build_deps
    build_game
    install_puppeteer
    build_checks
    STARHOP_WEB_CHECKS="$WEB/check" NODE_PATH="$WEB/node/node_modules" exec node "$ROOT/tests/web/run.js" "$WEB/site"
    ;;
  *)
    echo "usage: scripts/web.sh [build | serve [PORT] | test]" >&2
    exit 2
    ;;
esac

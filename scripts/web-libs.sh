#!/usr/bin/env bash
# Builds the libraries the game links, for WebAssembly, from Debian's own sources, into a cache outside the
# checkout. Sourced by scripts/web.sh after it has installed emscripten and the build tools; it sets
# WEB_PREFIX (headers, static libraries, pkg-config files) and exports the environment emcc needs.
#
# The cache folder is named after this file's checksum: change a recipe here and the next build starts
# afresh, while an unchanged recipe is built only once. Each library leaves a stamp, so a build cut short
# goes on from the library it was at.

web_cache="${XDG_CACHE_HOME:-$HOME/.cache}/mergeduel-web"
web_recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)
web_root="$web_cache/libs-$web_recipe"
WEB_PREFIX="$web_root/prefix"
web_src="$web_cache/src"  # Debian's source packages, shared by every recipe
web_work="$web_root/work"
jobs=${WEB_JOBS:-$(nproc)}

export NODE_PATH=/usr/share/nodejs
# emcc writes the system libraries it builds into its cache; a copy of Debian's prebuilt one keeps that
# writable for any user.
export EM_CACHE="$web_cache/emcache"
if [[ ! -f "$EM_CACHE/sysroot_install.stamp" ]]; then
  rm -rf "$EM_CACHE"
  mkdir -p "$web_cache"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
fi
export PKG_CONFIG_LIBDIR="$WEB_PREFIX/lib/pkgconfig"
export EM_PKG_CONFIG_PATH="$PKG_CONFIG_LIBDIR"
export EM_PKG_CONFIG_LIBDIR="$PKG_CONFIG_LIBDIR"
web_cflags="-O2"

mkdir -p "$WEB_PREFIX/include" "$WEB_PREFIX/lib/pkgconfig" "$web_src" "$web_work" "$web_root/stamps"
# Recipes of an older checksum are of no more use.
for old in "$web_cache"/libs-*; do
  [[ "$old" != "$web_root" && -d "$old" ]] && rm -rf "$old"
done

# The unpacked source of a Debian source package, fetched once. The release's version is asked for: a
# security update's source can be missing from a mirror that serves its binaries.
web_source() {
  local pkg=$1 dir
  dir=$(find "$web_src" -maxdepth 1 -type d -name "${2:-$pkg}-[0-9]*" | sort | tail -n1)
  if [[ -z "$dir" ]]; then
    (cd "$web_src" && apt-get source -qq "$pkg/bookworm" >/dev/null 2>&1) || true
    dir=$(find "$web_src" -maxdepth 1 -type d -name "${2:-$pkg}-[0-9]*" | sort | tail -n1)
  fi
  if [[ -z "$dir" ]]; then
    # Only the Debian changes failed to download: the upstream tarball alone will do.
    local orig
    orig=$(find "$web_src" -maxdepth 1 -name "${pkg}_*.orig.tar.*" ! -name '*orig-*' | sort | tail -n1)
    [[ -n "$orig" ]] || { echo "mergeduel: no source for $pkg (is there a deb-src entry?)" >&2; return 1; }
    tar -xf "$orig" -C "$web_src"
    dir=$(find "$web_src" -maxdepth 1 -type d -name "${2:-$pkg}-[0-9]*" | sort | tail -n1)
  fi
  echo "$dir"
}

# A fresh copy of a source tree to build in, so that a failed build never leaves the shared source dirty.
web_copy() {
  local from=$1 name=$2
  rm -rf "${web_work:?}/$name"
  cp -a "$from" "$web_work/$name"  # times kept, or make would regenerate the autotools files
  echo "$web_work/$name"
}

web_cmake() {
  local src=$1
  shift
  emcmake cmake -S "$src" -B "$src/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" \
    -DCMAKE_PREFIX_PATH="$WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$web_cflags" -DCMAKE_CXX_FLAGS="$web_cflags" "$@" >"$src/wasm.log" 2>&1 &&
    cmake --build "$src/wasm" -j "$jobs" >>"$src/wasm.log" 2>&1 &&
    cmake --install "$src/wasm" >>"$src/wasm.log" 2>&1 || { tail -n 30 "$src/wasm.log" >&2; return 1; }
}

web_configure() {
  local src=$1
  shift
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$src/" 2>/dev/null || true
  find "$src" -name config.sub -exec cp /usr/share/misc/config.sub {} \;
  # Debian's patches leave some inputs (configure.ac, Makefile.am, m4 files) newer than what was generated
  # from them: every file is dated back, then the generated ones forward in the order they are made, so that
  # make never asks for automake.
  local now
  now=$(date +%s)
  find "$src" -exec touch -h -d "@$((now - 30))" {} +
  find "$src" -name aclocal.m4 -exec touch -d "@$((now - 20))" {} +
  find "$src" \( -name configure -o -name config.h.in \) -exec touch -d "@$((now - 10))" {} +
  find "$src" -name Makefile.in -exec touch -d "@$now" {} +
  (cd "$src" && CFLAGS="$web_cflags" CPPFLAGS="-I$WEB_PREFIX/include" LDFLAGS="-L$WEB_PREFIX/lib" \
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$WEB_PREFIX" --disable-shared \
    --enable-static "$@") >"$src/wasm.log" 2>&1 || { tail -n 30 "$src/wasm.log" >&2; return 1; }
}

web_pc() {  # name version libs [cflags]
  cat >"$WEB_PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$WEB_PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for WebAssembly
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir} ${4:-}
EOF
}

lib_zlib() {
  local s
  s=$(web_copy "$(web_source zlib)" zlib)
  # Debian's tarball has no build files for other systems; its few sources build directly.
  (cd "$s" && for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do emcc $web_cflags -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$f.c" -o "$f.o" || exit 1; done &&
    emar rcs libz.a ./*.o) || return 1
  cp "$s/zlib.h" "$s/zconf.h" "$WEB_PREFIX/include/"
  cp "$s/libz.a" "$WEB_PREFIX/lib/"
  web_pc zlib 1.2.13 -lz
}

lib_png() {
  local s
  s=$(web_copy "$(web_source libpng1.6)" png)
  web_cmake "$s" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
    -DZLIB_INCLUDE_DIR="$WEB_PREFIX/include" -DZLIB_LIBRARY="$WEB_PREFIX/lib/libz.a" -DSKIP_INSTALL_PROGRAMS=ON \
    -DSKIP_INSTALL_EXECUTABLES=ON
}

lib_pixman() {
  local s
  s=$(web_copy "$(web_source pixman)" pixman)
  web_configure "$s" --disable-openmp --disable-loongson-mmi --disable-mmx --disable-sse2 --disable-ssse3 \
    --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gtk \
    --disable-libpng --disable-timers || return 1
  (make -C "$s/pixman" -j "$jobs" && make -C "$s/pixman" install && make -C "$s" install-pkgconfigDATA) \
    >>"$s/wasm.log" 2>&1 || { tail -n 30 "$s/wasm.log" >&2; return 1; }
}

lib_cairo() {
  local s
  s=$(web_copy "$(web_source cairo)" cairo)
  # Only the image surface and PNG files: the game draws into memory and turns the pixels into textures.
  ax_cv_c_float_words_bigendian=no web_configure "$s" --enable-png --disable-xlib --disable-xcb \
    --disable-xlib-xrender --disable-qt --disable-quartz --disable-win32 --disable-gl --disable-glesv2 \
    --disable-glesv3 --disable-egl --disable-glx --disable-wgl --disable-script --disable-ps --disable-pdf \
    --disable-svg --disable-ft --disable-fc --disable-gobject --disable-trace --disable-interpreter \
    --disable-symbol-lookup --disable-valgrind --without-x || return 1
  (make -C "$s/src" -j "$jobs" && make -C "$s/src" install) >>"$s/wasm.log" 2>&1 ||
    { tail -n 30 "$s/wasm.log" >&2; return 1; }
  # Linked statically, so what cairo uses comes along (CMake's pkg-config reads Libs alone).
  web_pc cairo 1.16.0 "-lcairo -lpixman-1 -lpng16 -lz" "-I\${includedir}/cairo"
}

lib_freetype() {
  local s
  s=$(web_copy "$(web_source freetype)" freetype)
  # With the zlib built above: freetype's own copy would clash with it at link time.
  web_cmake "$s" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$WEB_PREFIX/include" -DZLIB_LIBRARY="$WEB_PREFIX/lib/libz.a"
}

lib_sdl2() {
  local s
  s=$(web_copy "$(web_source libsdl2)" sdl2)
  web_cmake "$s" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF
}

lib_sdl2_ttf() {
  local s
  s=$(web_copy "$(web_source libsdl2-ttf SDL2_ttf)" sdl2_ttf)
  web_cmake "$s" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON || return 1
  web_pc SDL2_ttf 2.20.1 "-lSDL2_ttf -lfreetype" "-I\${includedir}/SDL2 -I\${includedir}/freetype2"
}

lib_sdl2_image() {
  local s
  s=$(web_copy "$(web_source libsdl2-image SDL2_image)" sdl2_image)
  web_cmake "$s" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_INSTALL=ON || return 1
  web_pc SDL2_image 2.6.3 -lSDL2_image "-I\${includedir}/SDL2"
}

lib_box2d() {
  local s
  s=$(web_copy "$(web_source box2d)" box2d)
  web_cmake "$s" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF || return 1
  web_pc box2d 2.4.1 -lbox2d
}

lib_fmt() {
  local s
  s=$(web_copy "$(web_source fmtlib)" fmt)
  web_cmake "$s" -DFMT_TEST=OFF -DFMT_DOC=OFF
}

lib_spdlog() {
  local s
  s=$(web_copy "$(web_source spdlog)" spdlog)
  web_cmake "$s" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF \
    -DSPDLOG_BUILD_BENCH=OFF -DSPDLOG_NO_THREAD_ID=ON -DSPDLOG_NO_TLS=ON
}

lib_cli11() {
  local s
  s=$(web_copy "$(web_source cli11)" cli11)
  web_cmake "$s" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
}

lib_sqlite() {
  local s
  s=$(web_copy "$(web_source sqlite3)" sqlite)
  # The one-file amalgamation is made on this machine by SQLite's own tools, then compiled for the browser:
  # one thread, no loadable extensions.
  (cd "$s" && ./configure >wasm.log 2>&1 && make sqlite3.c >>wasm.log 2>&1 &&
    emcc $web_cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
    emar rcs libsqlite3.a sqlite3.o) || { tail -n 30 "$s/wasm.log" >&2; return 1; }
  cp "$s/sqlite3.h" "$s/sqlite3ext.h" "$WEB_PREFIX/include/"
  cp "$s/libsqlite3.a" "$WEB_PREFIX/lib/"
  web_pc sqlite3 3.40.1 -lsqlite3
}

# In dependency order.
web_libs=(zlib png pixman cairo freetype sdl2 sdl2_ttf sdl2_image box2d fmt spdlog cli11 sqlite)

web_build_libs() {
  local lib started
  for lib in "${web_libs[@]}"; do
    [[ -f "$web_root/stamps/$lib" ]] && continue
    started=$SECONDS
    echo "mergeduel: building $lib for the browser" >&2
    "lib_$lib" || { echo "mergeduel: building $lib failed (log under $web_work/)" >&2; return 1; }
    touch "$web_root/stamps/$lib"
    echo "mergeduel: $lib built in $((SECONDS - started)) s" >&2
  done
  rm -rf "${web_work:?}"/*  # the installed prefix is all that is kept
}

#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links, static only, from Debian's own source
# packages, and assembles them into one prefix whose path is printed on the last line.
#
#   scripts/windows/deps.sh [--core | --no-window] [--prune]
#
# --core builds only what the code without wxWidgets and its tests need (zlib, libdeflate,
# brotli, nettle, libsquish, googletest); without it the image libraries and a static wxMSW
# follow; --no-window stops before wxMSW. --prune (with the full set) removes builds that the new prefixes do not use.
# Each library is built once into its own directory under the cache (TARNWICK_WINDOWS_CACHE,
# default /var/cache/tarnwick-windows), keyed by its source version and a hash of its recipe;
# a directory whose stamp exists is taken as it is. Apt runs on a private sources list and
# state under the cache, so the system's apt configuration is never touched.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${TARNWICK_WINDOWS_CACHE:-/var/cache/tarnwick-windows}
host=x86_64-w64-mingw32
mingw_root=/usr/$host
jobs=${TARNWICK_WINDOWS_JOBS:-2}

set_name=all
prune=no
for arg in "$@"; do
  case $arg in
    --core) set_name=core ;;
    --no-window) set_name=images ;;
    --prune) prune=yes ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

log() { echo "deps: $*" >&2; }

# --- host packages -------------------------------------------------------------------------

install_host_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine wine64 libcli11-dev nlohmann-json3-dev dpkg-dev
    cmake ninja-build make pkg-config m4 nasm patch xz-utils
  )
  local missing=() p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root to install them." >&2
    exit 1
  fi
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# --- private apt for source packages -------------------------------------------------------

apt_dir=$cache/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)

# The system's sources with every "deb" turned into "deb-src", in both the one-line and the
# deb822 formats.
write_source_lists() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  touch "$apt_dir/status"
  local out=$apt_dir/sources.list.d
  local new=$out/.new
  rm -rf "$new" && mkdir "$new"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$new/system.list"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$new/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*$/Types: deb-src/' "$f" > "$new/$(basename "$f")"
  done
  : > "$apt_dir/sources.list"
  # Only a changed list needs a new download of the indexes.
  if ! diff -r -q "$new" "$out/current" >/dev/null 2>&1; then
    rm -rf "$out/current" "$out"/*.list "$out"/*.sources
    cp "$new"/* "$out"/ 2>/dev/null || true
    mv "$new" "$out/current"
    rm -rf "$apt_dir/lists"/*Sources* "$apt_dir/lists"/*Release* "$apt_dir/lists"/unavailable-*
  else
    rm -rf "$new"
  fi
}

apt_ready=no
ensure_apt() {
  [ $apt_ready = yes ] && return 0
  write_source_lists
  if ! ls "$apt_dir/lists/"*_Sources* >/dev/null 2>&1; then
    log "fetching the source package indexes"
    apt-get "${apt_opts[@]}" update -qq >&2
    rm -f "$apt_dir/lists"/unavailable-*
  fi
  apt_ready=yes
}

# The versions of a source package that the private indexes offer, highest first.
source_versions() {
  ensure_apt
  apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u -r -V
}

# Downloads and unpacks a source package version once; prints the unpacked directory, or fails
# when that version cannot be fetched (a mirror may lack a pocket the indexes name).
source_dir() {
  local pkg=$1 version=$2
  local dir=$cache/src/$pkg-${version//:/_}
  # A version the mirror lacked is not asked for again until the indexes are fetched anew.
  local missing=$apt_dir/lists/unavailable-$pkg-${version//:/_}
  [ -f "$missing" ] && return 1
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_apt
    log "fetching source $pkg $version"
    rm -rf "$dir" && mkdir -p "$dir"
    # dpkg-source applies Debian's own patches, as the package's build would.
    if ! (cd "$dir" && apt-get "${apt_opts[@]}" source -qq --download-only "$pkg=$version" &&
      dpkg-source -x ./*.dsc tree) > "$dir.log" 2>&1; then
      rm -rf "$dir"
      log "could not fetch $pkg $version (see $dir.log); trying an older one"
      touch "$missing"
      return 1
    fi
    rm -f "$dir.log"
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

# --- building one library ------------------------------------------------------------------

toolchain=$repo/cmake/mingw-w64.cmake
cc=$host-gcc-posix
cxx=$host-g++-posix
declare -A lib_dir=()

# Every library in the prefix is static, so whatever its .pc files keep private for a shared
# build is what a static link needs: fold it into the public fields.
make_pc_static() {
  local pc
  for pc in "$1"/lib/pkgconfig/*.pc; do
    [ -e "$pc" ] || continue
    awk '
      /^Requires\.private:/ { sub(/^Requires\.private:[ \t]*/, ""); req_private = $0; next }
      /^Libs\.private:/     { sub(/^Libs\.private:[ \t]*/, "");     libs_private = $0; next }
      { lines[++n] = $0 }
      END {
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^Requires:/ && req_private != "") { line = line ", " req_private; req_private = "" }
          if (line ~ /^Libs:/ && libs_private != "")    { line = line " " libs_private; libs_private = "" }
          print line
        }
        if (req_private != "") print "Requires: " req_private
        if (libs_private != "") print "Libs: " libs_private
      }' "$pc" > "$pc.tmp"
    mv "$pc.tmp" "$pc"
  done
}

# Configures, builds and installs a CMake project against the dependencies in $4.
cmake_build() {
  local src=$1 build=$2 dir=$3 deps=$4
  shift 4
  TARNWICK_WINDOWS_PREFIX=$deps cmake -S "$src" -B "$build/cmake" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARNWICK_WINDOWS_PREFIX="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build/cmake" -j "$jobs"
  cmake --install "$build/cmake"
}

# One run at a time per library, so that a short run (--core) need not wait for another run's
# long build of something else.
build_lib() {
  local lock_fd
  exec {lock_fd}> "$cache/.lock-$1"
  flock "$lock_fd"
  build_lib_locked "$@"
  exec {lock_fd}>&-
}

# build_lib NAME SOURCE DEPENDENCIES...
# SOURCE is a Debian source package, or deb:PACKAGE for files an installed package already
# holds for the target. The recipe is the shell function recipe_NAME, called with the source
# tree, a scratch build directory, the install directory and a prefix holding the dependencies.
build_lib_locked() {
  local name=$1 source=$2
  shift 2
  local deps=("$@") d
  local recipe_hash
  recipe_hash=$({
    declare -f "recipe_$name" cmake_build make_pc_static
    cat "$toolchain"
    $cxx --version | head -1
    for d in "${deps[@]}"; do echo "${lib_dir[$d]}"; done
  } | sha256sum | cut -c1-12)

  local versions version
  if [[ $source == deb:* ]]; then
    versions=$(dpkg-query -W -f='${Version}' "${source#deb:}")
  else
    versions=$(source_versions "$source")
  fi
  [ -n "$versions" ] || { log "no source for $name ($source)"; return 1; }

  for version in $versions; do
    local dir=$cache/$name-${version//:/_}-$recipe_hash
    if [ -f "$dir/.stamp" ]; then
      lib_dir[$name]=$dir
      return 0
    fi
    local src=
    if [[ $source != deb:* ]]; then
      src=$(source_dir "$source" "$version") || continue
    fi
    local build=$cache/build/$name
    rm -rf "$build" "$dir"
    mkdir -p "$build" "$dir"
    local dep_dirs=()
    for d in "${deps[@]}"; do dep_dirs+=("${lib_dir[$d]}"); done
    assemble "$build/deps" "$build/deps" "${dep_dirs[@]}"
    log "building $name $version (log: $build/log)"
    local start=$SECONDS
    # In the background, because errexit would be off inside a tested subshell.
    (cd "$build" && "recipe_$name" "$src" "$build" "$dir" "$build/deps") > "$build/log" 2>&1 &
    if ! wait $!; then
      tail -40 "$build/log" >&2
      log "building $name failed; the whole log is $build/log"
      exit 1
    fi
    rm -f "$dir"/lib/*.la
    make_pc_static "$dir"
    local took=$((SECONDS - start))
    echo "$took" > "$dir/.seconds"
    echo "$source $version" > "$dir/.source"
    rm -rf "$build"
    touch "$dir/.stamp"
    log "built $name in ${took}s"
    lib_dir[$name]=$dir
    return 0
  done
  log "no version of $source could be fetched"
  exit 1
}

# assemble DEST NAME LIBDIRS...: one prefix out of the libraries' install directories, to be
# used by the path NAME (DEST itself, or a link to it). Files are hard links into the cache
# except text files that name an install directory or a scratch dependency prefix: those get a
# copy that names NAME instead. A symbolic link that an install made to an absolute path inside
# its own directory (wxWidgets' bin/wx-config) is made again to the same file inside DEST, so
# that nothing in the prefix leads back to an install directory.
assemble() {
  local dest=$1 as=$2
  shift 2
  rm -rf "$dest"
  mkdir -p "$dest"
  local lib sub
  for lib in "$@"; do
    for sub in "$lib"/*; do
      [ -e "$sub" ] || continue
      cp -al "$sub" "$dest"/
    done
  done
  [ $# -gt 0 ] || return 0
  local link target
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    for lib in "$@"; do
      if [[ $target == "$lib"/* ]]; then
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$dest/${target#"$lib"/}")" \
          "$link"
        break
      fi
    done
  done < <(find "$dest" -type l -lname '/*' -print0)
  local pattern f
  pattern="$cache/[^/ ]*-[0-9a-f]\{12\}\|$cache/build/[^/ ]*/deps"
  grep -rlI -e "$pattern" "$dest" 2>/dev/null | while read -r f; do
    sed "s#$pattern#$as#g" "$f" > "$f.tmp"
    chmod --reference="$f" "$f.tmp"
    mv "$f.tmp" "$f"
  done
}

# --- recipes -------------------------------------------------------------------------------

# Debian's mingw zlib, static library only: the import library beside it would make every
# program need zlib1.dll.
recipe_zlib() {
  local dir=$3
  mkdir -p "$dir/include" "$dir/lib/pkgconfig"
  cp "$mingw_root/include/zlib.h" "$mingw_root/include/zconf.h" "$dir/include/"
  cp "$mingw_root/lib/libz.a" "$dir/lib/"
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$dir/include/zlib.h")
  cat > "$dir/lib/pkgconfig/zlib.pc" <<PC
prefix=$dir
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $version
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC
}

# The header-only command-line parser, placed in the prefix so that cross builds never need the
# build machine's /usr/include.
recipe_cli11() {
  local dir=$3
  mkdir -p "$dir/include"
  cp -r /usr/include/CLI "$dir/include/"
}

# The header-only JSON library, placed in the prefix the same way.
recipe_nlohmann_json() {
  local dir=$3
  mkdir -p "$dir/include"
  cp -r /usr/include/nlohmann "$dir/include/"
}

recipe_libdeflate() {
  local src=$1 build=$2 dir=$3
  cp -a "$src" "$build/src"
  # Its Makefile names the static library the MSVC way on Windows.
  make -C "$build/src" -j "$jobs" CC="$cc" AR="$host-gcc-ar-posix" CFLAGS=-O2 \
    libdeflatestatic.lib
  mkdir -p "$dir/include" "$dir/lib/pkgconfig"
  cp "$build/src/libdeflatestatic.lib" "$dir/lib/libdeflate.a"
  cp "$build/src/libdeflate.h" "$dir/include/"
  local version
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$build/src/libdeflate.h")
  sed -e "s|@PREFIX@|$dir|" -e "s|@LIBDIR@|$dir/lib|" -e "s|@INCDIR@|$dir/include|" \
    -e "s|@VERSION@|$version|" "$build/src/libdeflate.pc.in" > "$dir/lib/pkgconfig/libdeflate.pc"
}

recipe_brotli() {
  local src=$1 build=$2 dir=$3 deps=$4
  # Only the static libraries: the project's own install would add DLLs and a tool.
  TARNWICK_WINDOWS_PREFIX=$deps cmake -S "$src" -B "$build/cmake" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARNWICK_WINDOWS_PREFIX="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBROTLI_DISABLE_TESTS=ON
  cmake --build "$build/cmake" -j "$jobs" \
    --target brotlicommon-static brotlidec-static brotlienc-static
  mkdir -p "$dir/include" "$dir/lib/pkgconfig"
  cp -r "$src/c/include/brotli" "$dir/include/"
  local part
  for part in common dec enc; do
    cp "$build/cmake/libbrotli$part-static.a" "$dir/lib/libbrotli$part.a"
    cp "$build/cmake/libbrotli$part.pc" "$dir/lib/pkgconfig/"
  done
}

recipe_nettle() {
  local src=$1 build=$2 dir=$3
  cp -a "$src" "$build/src"
  # Debian's patch touches aclocal.m4 and configure alike; make must not regenerate them.
  (cd "$build/src" && touch configure config.h.in && touch stamp-h.in)
  mkdir -p "$build/obj"
  # Only the symmetric part: nothing here uses public keys, which would also need GMP.
  (cd "$build/obj" && "$build/src/configure" --host=$host --prefix="$dir" --libdir="$dir/lib" \
    --disable-shared --enable-static --disable-public-key --disable-documentation \
    --disable-openssl CC="$cc" CXX="$cxx")
  make -C "$build/obj" -j "$jobs" libnettle.a
  make -C "$build/obj" install-headers install-static install-pkgconfig
  rm -f "$dir/lib/pkgconfig/hogweed.pc"
}

recipe_libsquish() {
  local src=$1 build=$2 dir=$3 deps=$4
  # No OpenMP: it would bring a DLL of its own. SSE2 is on every x64 processor, though the
  # project's build leaves it off on Windows.
  cmake_build "$src" "$build" "$dir" "$deps" -DBUILD_SQUISH_WITH_OPENMP=OFF \
    -DBUILD_SQUISH_EXTRA=OFF -DCMAKE_CXX_FLAGS=-DSQUISH_USE_SSE=2
}

recipe_googletest() {
  local src=$1 build=$2 dir=$3 deps=$4
  # Windows' own threading primitives: with pthreads the library and the tests that include
  # its headers would disagree about what a thread-local is.
  cmake_build "$src" "$build" "$dir" "$deps" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON
}

recipe_libpng() {
  local src=$1 build=$2 dir=$3 deps=$4
  cmake_build "$src" "$build" "$dir" "$deps" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

recipe_libjpeg_turbo() {
  local src=$1 build=$2 dir=$3 deps=$4
  # The libjpeg 6.2 interface, as Debian's libjpeg62-turbo; SIMD through nasm.
  cmake_build "$src" "$build" "$dir" "$deps" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm \
    -DCMAKE_INSTALL_LIBDIR="$dir/lib"  # its own GNUInstallDirs takes "lib" from the cwd
  rm -rf "$dir/bin" "$dir/share"
}

recipe_tiff() {
  local src=$1 build=$2 dir=$3 deps=$4
  # zlib and JPEG only: the other codecs would each be one more library to carry.
  cmake_build "$src" "$build" "$dir" "$deps" -Dtiff-tools=OFF -Dtiff-tests=OFF \
    -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON \
    -Dlibdeflate=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dwebp=OFF -Dzstd=OFF -Dsphinx=OFF \
    -Dtiff-opengl=OFF
  rm -rf "$dir/share"
}

recipe_giflib() {
  local src=$1 build=$2 dir=$3
  cp -a "$src" "$build/src"
  # Its Makefile knows only shared libraries and tools besides; the static library suffices.
  make -C "$build/src" -j "$jobs" CC="$cc" AR="$host-gcc-ar-posix" OFLAGS=-O2 libgif.a
  mkdir -p "$dir/include" "$dir/lib"
  cp "$build/src/gif_lib.h" "$dir/include/"
  cp "$build/src/libgif.a" "$dir/lib/"
}

# Static wxMSW with the parts the program uses (base, core with the data view, the styled text
# control) and the image libraries above; what it does not use stays out of the build.
recipe_wxwidgets() {
  local src=$1 build=$2 dir=$3 deps=$4
  mkdir -p "$build/obj"
  (cd "$build/obj" && "$src/configure" --host=$host --build="$(gcc -dumpmachine)" \
    --prefix="$dir" --disable-shared --with-msw --enable-unicode \
    CC="$cc" CXX="$cxx" \
    CPPFLAGS="-I$deps/include" LDFLAGS="-L$deps/lib" \
    PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH= \
    --with-zlib=sys --with-libpng=sys --with-libjpeg=sys --with-libtiff=sys \
    --with-regex=builtin --with-nanosvg --without-expat --without-liblzma \
    --without-libmspack --without-opengl \
    --enable-stc --enable-dataviewctrl \
    --disable-xrc --disable-html --disable-htmlhelp --disable-help --disable-mshtmlhelp \
    --disable-richtext --disable-propgrid --disable-ribbon --disable-aui \
    --disable-webview --disable-mediactrl --disable-webrequest --disable-tests)
  nice -n 10 make -C "$build/obj" -j "$jobs"
  make -C "$build/obj" install
  rm -rf "$dir/share"
}

# --- the sets ------------------------------------------------------------------------------

build_core() {
  build_lib zlib deb:libz-mingw-w64-dev
  build_lib cli11 deb:libcli11-dev
  build_lib nlohmann_json deb:nlohmann-json3-dev
  build_lib libdeflate libdeflate
  build_lib brotli brotli
  build_lib nettle nettle
  build_lib libsquish libsquish
  build_lib googletest googletest
}

# Publishes the prefix for a set under a fixed name (a symbolic link to a directory named after
# the exact libraries in it), replacing an older one only once the new one is complete.
publish() {
  local link=$1 lock_fd
  shift
  exec {lock_fd}> "$cache/.lock-publish"
  flock "$lock_fd"
  local dirs=() name
  for name in "$@"; do dirs+=("${lib_dir[$name]}"); done
  local set_hash
  # The way a set is put together is part of its name, so that a mended assembly replaces the
  # sets made before it.
  set_hash=$( {
    printf '%s\n' "$link" "${dirs[@]}"
    declare -f assemble
  } | sha256sum | cut -c1-12)
  local target=$cache/prefix-set-$set_hash
  if [ ! -f "$target/.stamp" ]; then
    assemble "$target" "$cache/$link" "${dirs[@]}"
    touch "$target/.stamp"
  fi
  ln -sfn "$(basename "$target")" "$cache/.$link.new"
  mv -T "$cache/.$link.new" "$cache/$link"
  # Sets that no published name leads to any more.
  local old used
  for old in "$cache"/prefix-set-*; do
    [ -d "$old" ] || continue
    used=no
    for name in prefix prefix-core prefix-images; do
      [ "$(readlink "$cache/$name" 2>/dev/null)" = "$(basename "$old")" ] && used=yes
    done
    [ $used = yes ] || rm -rf "$old"
  done
  exec {lock_fd}>&-
}

mkdir -p "$cache"

install_host_packages
core_libs=(zlib cli11 nlohmann_json libdeflate brotli nettle libsquish googletest)
build_core
publish prefix-core "${core_libs[@]}"
if [ $set_name = core ]; then
  echo "$cache/prefix-core"
  exit 0
fi

build_lib libpng libpng1.6 zlib
build_lib libjpeg_turbo libjpeg-turbo
build_lib tiff tiff zlib libjpeg_turbo
build_lib giflib giflib
publish prefix-images "${core_libs[@]}" libpng libjpeg_turbo tiff giflib
if [ $set_name = images ]; then
  echo "$cache/prefix-images"
  exit 0
fi
build_lib wxwidgets wxwidgets3.2 zlib libpng libjpeg_turbo tiff
publish prefix "${core_libs[@]}" libpng libjpeg_turbo tiff giflib wxwidgets

# Builds of older versions or recipes that this run's prefixes do not use. Only on request: a
# checkout with other recipes may share the cache.
if [ $prune = yes ]; then
  for old in "$cache"/*-[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]; do
    [ -f "$old/.stamp" ] || continue
    case $old in "$cache"/prefix-set-*) continue ;; esac
    used=no
    for name in "${!lib_dir[@]}"; do [ "${lib_dir[$name]}" = "$old" ] && used=yes; done
    [ $used = yes ] || { log "removing the unused build $(basename "$old")"; rm -rf "$old"; }
  done
fi
echo "$cache/prefix"

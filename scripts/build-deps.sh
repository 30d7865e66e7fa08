#!/usr/bin/env bash
# Builds Debian's source packages of the libraries uninst.exe links (libcurl
# with Schannel, JsonCpp, TinyXML-2, zlib's minizip) for the i686 mingw-w64
# target, static, into a cache outside the source tree. A library already in
# the cache is not built again.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/toolchain-i686-mingw.cmake"
cache=${UNINST_DEPS_CACHE:-$HOME/.cache/uninst-deps}
prefix=${UNINST_DEPS_PREFIX:-$cache/i686-w64-mingw32}
srcroot="$cache/src"
jobs=$(nproc)
mkdir -p "$prefix" "$srcroot"

# Fetches a Debian source package into its own folder and prints the
# extracted source directory.
fetch_source() {
    local pkg=$1 fallback=${2:-}
    local dir="$srcroot/$pkg"
    if ! ls -d "$dir"/*/ >/dev/null 2>&1; then
        rm -rf "$dir"; mkdir -p "$dir"
        ( cd "$dir" && { apt-get source -qq "$pkg" >/dev/null 2>&1 || { [ -n "$fallback" ] && apt-get source -qq "$fallback" >/dev/null; }; } )
    fi
    ls -d "$dir"/*/ | head -n 1
}

cmake_build() {
    local name=$1 src=$2; shift 2
    local bdir="$cache/build/$name"
    rm -rf "$bdir"
    cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$cache/$name.configure.log"
    cmake --build "$bdir" -j "$jobs" >"$cache/$name.build.log"
    cmake --install "$bdir" >"$cache/$name.install.log"
}

done_mark() { echo "$prefix/.built-$1"; }

if [ ! -f "$(done_mark curl)" ]; then
    echo "build-deps: libcurl"
    src=$(fetch_source curl)
    cmake_build curl "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
        -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
        -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_UNICODE=ON \
        -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DENABLE_MANUAL=OFF
    touch "$(done_mark curl)"
fi

if [ ! -f "$(done_mark jsoncpp)" ]; then
    echo "build-deps: JsonCpp"
    src=$(fetch_source libjsoncpp)
    cmake_build jsoncpp "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
        -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_EXAMPLE=OFF \
        -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON -DJSONCPP_WITH_CMAKE_PACKAGE=ON
    touch "$(done_mark jsoncpp)"
fi

if [ ! -f "$(done_mark tinyxml2)" ]; then
    echo "build-deps: TinyXML-2"
    src=$(fetch_source tinyxml2)
    cmake_build tinyxml2 "$src" -DBUILD_SHARED_LIBS=OFF -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
    touch "$(done_mark tinyxml2)"
fi

if [ ! -f "$(done_mark minizip)" ]; then
    echo "build-deps: minizip"
    src=$(fetch_source zlib zlib=1:1.2.13.dfsg-1)
    # Only the reading half of minizip is needed; zlib itself comes from
    # Debian's libz-mingw-w64-dev.
    cmake_build minizip "$here/cmake/minizip" -DMINIZIP_SOURCE_DIR="${src%/}/contrib/minizip"
    touch "$(done_mark minizip)"
fi

echo "build-deps: all libraries in $prefix"

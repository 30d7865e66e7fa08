#!/usr/bin/env bash
# Builds Debian's source packages of the libraries uninst.exe links (libcurl
# with Schannel, JsonCpp, TinyXML-2, zlib's minizip) for the i686 mingw-w64
# target, static, into a cache outside the source tree. A library already in
# the cache with the same options, source and toolchain is not built again.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/toolchain-i686-mingw.cmake"
triplet=i686-w64-mingw32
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

# A library is built again whenever anything that shapes its build changes: its
# options, its source package's version, the toolchain file or the compiler.
# The key of each build is part of its mark in the prefix.
build_key() {
    local src=$1; shift
    {
        printf '%s\n' "$@" "$(basename "$src")"
        cat "$toolchain"
        "$triplet-g++-posix" --version | head -n 1
    } | sha256sum | cut -c1-16
}

# Files a previous build of the library installed, so that a rebuild with
# other options leaves none of them behind.
remove_installed() {
    local manifest="$cache/build/$1/install_manifest.txt"
    if [ -f "$manifest" ]; then
        while IFS= read -r installed; do rm -f -- "$installed"; done <"$manifest"
    fi
}

# build_library NAME SOURCE_DIR KEY_EXTRA CMAKE_OPTION... builds NAME unless a
# build with the same key is already in the prefix.
build_library() {
    local name=$1 src=$2 extra=$3; shift 3
    local key mark
    key=$(build_key "$src" "$extra" "$@")
    mark="$prefix/.built-$name-$key"
    [ -f "$mark" ] && return 0
    echo "build-deps: $name (build $key)"
    remove_installed "$name"
    rm -f "$prefix/.built-$name" "$prefix/.built-$name"-*
    cmake_build "$name" "$src" "$@"
    touch "$mark"
}

# One build at a time: two checkouts sharing the cache must not write the
# prefix together.
exec 9>"$cache/.lock"
flock 9

curl_src=$(fetch_source curl)
build_library curl "$curl_src" "" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_UNICODE=ON \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DENABLE_MANUAL=OFF

jsoncpp_src=$(fetch_source libjsoncpp)
build_library jsoncpp "$jsoncpp_src" "" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_EXAMPLE=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON -DJSONCPP_WITH_CMAKE_PACKAGE=ON

tinyxml2_src=$(fetch_source tinyxml2)
build_library tinyxml2 "$tinyxml2_src" "" \
    -DBUILD_SHARED_LIBS=OFF -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF

# Only the reading half of minizip is needed; zlib itself comes from Debian's
# libz-mingw-w64-dev. The build script of our own is part of the key.
zlib_src=$(fetch_source zlib zlib=1:1.2.13.dfsg-1)
build_library minizip "$here/cmake/minizip" "$(basename "$zlib_src") $(sha256sum <"$here/cmake/minizip/CMakeLists.txt")" \
    -DMINIZIP_SOURCE_DIR="${zlib_src%/}/contrib/minizip"

echo "build-deps: all libraries in $prefix"

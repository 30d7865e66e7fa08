#!/usr/bin/env bash
# Installs the Debian packages the cross build and the Wine test harness need,
# and enables the source entries (derived from the machine's own apt sources)
# so that the dependency builder can fetch Debian's source packages.
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

enable_source_entries() {
    local src=/etc/apt/sources.list.d/debian.sources
    local out=/etc/apt/sources.list.d/uninst-deb-src.sources
    [ -f "$out" ] && return 0
    if [ -f "$src" ]; then
        # Same archives, same suites, source packages instead of binaries.
        sed -e 's/^Types:.*/Types: deb-src/' "$src" | $SUDO tee "$out" >/dev/null
    elif [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
        grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
            | $SUDO tee /etc/apt/sources.list.d/uninst-deb-src.list >/dev/null
    else
        # Without them the dependency build cannot fetch Debian's sources and
        # would fail much later with a less helpful message.
        echo "setup-apt: no Debian package sources found (neither $src nor 'deb' lines in" \
             "/etc/apt/sources.list) to derive the source entries from" >&2
        return 1
    fi
}

packages=(
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
    mingw-w64-i686-dev libz-mingw-w64-dev libstb-dev googletest
    cmake ninja-build pkg-config dpkg-dev python3
    wine wine32:i386 xvfb xdotool x11-utils imagemagick optipng
    fonts-droid-fallback fonts-wqy-microhei fonts-dejavu-core zip unzip curl
    osslsigncode openssl clang
    locales libc-bin
)

stamp=/var/lib/uninst-apt.stamp
want=$(printf '%s\n' "${packages[@]}" | sha1sum | cut -c1-12)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f /etc/apt/sources.list.d/uninst-deb-src.sources -o -f /etc/apt/sources.list.d/uninst-deb-src.list ]; then
    echo "setup-apt: packages already installed"
    exit 0
fi

enable_source_entries
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
# Through env: sudo would drop the variable from the environment.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
echo "$want" | $SUDO tee "$stamp" >/dev/null

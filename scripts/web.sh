#!/usr/bin/env bash
# Builds the game for web browsers and serves it on this machine: installs what is missing (emscripten and
# the tools that build its libraries from Debian's sources), builds those libraries once into a cache outside
# the checkout, builds the game into build/web/site (static files any web server can host) and serves that
# folder on 127.0.0.1. `--build-only` stops after the build and prints the folder on its last line.
# `--port N` picks the port (8000 unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

serve=1
port=8000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi

# Debian's source packages are read through a deb-src entry; one mirroring the machine's own is added if
# there is none.
if ! grep -rqs '^\(Types: *deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  from=$(grep -hs '^URIs:' /etc/apt/sources.list.d/debian.sources | head -n1 | awk '{print $2}')
  [[ -n "$from" ]] || from=$(grep -hs '^deb ' /etc/apt/sources.list | head -n1 | awk '{print $2}')
  [[ -n "$from" ]] || { echo "mergeduel: no Debian archive entry to mirror for deb-src" >&2; exit 1; }
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$from" | "${sudo[@]}" tee /etc/apt/sources.list.d/mergeduel-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
fi

packages=(emscripten cmake ninja-build pkg-config make dpkg-dev autotools-dev tcl python3 fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "mergeduel: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

started=$SECONDS
# shellcheck source=scripts/web-libs.sh
source scripts/web-libs.sh
web_build_libs
echo "mergeduel: libraries ready in $((SECONDS - started)) s ($WEB_PREFIX)" >&2

game=$SECONDS
mkdir -p build
# A build made against another recipe's libraries remembers their paths: it starts afresh.
fresh=()
if [[ -f build/web/CMakeCache.txt && "$(cat build/web/libraries 2>/dev/null)" != "$WEB_PREFIX" ]]; then
  fresh=(--fresh)
fi
cmake --preset web "${fresh[@]}" -DCMAKE_PREFIX_PATH="$WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" \
  -DMERGEDUEL_FONT_DIR=/usr/share/fonts/truetype/dejavu >build/web-configure.log 2>&1 ||
  { cat build/web-configure.log >&2; exit 1; }
echo "$WEB_PREFIX" >build/web/libraries
cmake --build --preset web -j "$jobs" >&2
echo "mergeduel: game built in $((SECONDS - game)) s" >&2

site="$top/build/web/site"
if [[ $serve -eq 0 ]]; then
  echo "$site"
  exit 0
fi
echo "mergeduel: playing at http://127.0.0.1:$port/ (Ctrl+C stops)"
cd "$site"
exec python3 -m http.server "$port" --bind 127.0.0.1

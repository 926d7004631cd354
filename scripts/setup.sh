#!/usr/bin/env bash
# Installs what mergeduel needs from Debian's archive, if it is missing. `--test` adds what the tests use,
# `--package` what making the Debian package uses.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev libsqlite3-dev libcairo2-dev libfontconfig-dev
  libfmt-dev libspdlog-dev libcli11-dev libenet-dev fonts-dejavu-core)
if [[ "${1:-}" == "--test" ]]; then
  # chromium: the browser test (tests/web), which builds the web version through scripts/web.sh.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool openbox x11-utils sqlite3
    clang clang-format clang-tidy dpkg-dev appstream desktop-file-utils sox chromium)
elif [[ "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "mergeduel: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "mergeduel: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

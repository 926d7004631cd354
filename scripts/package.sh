#!/usr/bin/env bash
# Installs what is missing, builds the game alone (no tests or benchmarks) and makes its Debian package.
# The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
cmake --preset play
cmake --build --preset play -j "$(nproc)"
(cd build/play && cpack -G DEB >/dev/null)
ls "$PWD"/build/play/mergeduel_*.deb | tail -1

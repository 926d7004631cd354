#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game (see `scripts/play.sh --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset play >/dev/null
cmake --build --preset play --target mergeduel
exec ./build/play/mergeduel "$@"

#!/usr/bin/env bash
# Remakes the screenshots in docs/screenshots (the software centre's pictures of the game, named in the
# metainfo) with the game itself: a solo match after a minute of drops, and a duel against the computer.
# Usage: scripts/screenshots.sh [PROGRAM]   (default build/release/mergeduel)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/mergeduel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A drop every 45 frames, spread over the container.
for i in $(seq 0 59); do
  frame=$((30 + i * 45))
  echo "$frame down $((300 + (i * 197) % 480)) 300"
  echo "$((frame + 3)) up"
done >"$work/drops.txt"

"$program" --headless --seed 7 --frames 2800 --scene NormalGameScene --input "$work/drops.txt" \
  --data-dir "$work/solo" --screenshot docs/screenshots/solo.png --log-level warn
"$program" --headless --seed 7 --frames 3000 --scene CpuBattleGameScene \
  --data-dir "$work/duel" --screenshot docs/screenshots/duel.png --log-level warn

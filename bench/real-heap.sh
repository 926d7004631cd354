#!/usr/bin/env bash
# Heap calls a frame of the real program, from outside: every scene is run twice headless with the same seed,
# SHORT and LONG frames long, under bench/MallocCount.c (LD_PRELOAD), and the difference of the two counts
# over the difference of the frames is what a frame costs once the scene is going (start-up and the first
# frames cancel out). Each pair is run without and with --trace. The solo match gets a drop every 45 frames.
#
#   bench/real-heap.sh [BUILD=build/release] [SHORT=1200] [LONG=4200] [SEED=1]
set -euo pipefail
build=${1:-build/release}
short=${2:-1200}
long=${3:-4200}
seed=${4:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/mergeduel-real-heap-XXXXXX)
trap 'rm -rf "$work"' EXIT

cc -O2 -shared -fPIC -o "$work/malloc_count.so" "$here/MallocCount.c"
# Drops across the container, as bench_heap makes them (reference units: twice the 540-pixel picture's).
for ((f = 45; f < long; f += 45)); do
  echo "$f down $(((150 + (f * 37) % 240) * 2)) 600"
  echo "$((f + 4)) up"
done >"$work/drops.txt"

# Heap calls of one run: scene, frames, trace (0 or 1).
count() {
  local scene=$1 frames=$2 trace=$3 args=()
  rm -rf "$work/data" && mkdir "$work/data"
  [[ $scene == NormalGameScene ]] && args+=(--input "$work/drops.txt")
  [[ $trace == 1 ]] && args+=(--trace "$work/trace.jsonl")
  MALLOC_COUNT_FILE="$work/count" LD_PRELOAD="$work/malloc_count.so" \
    "$build/mergeduel" --headless --seed "$seed" --frames "$frames" --scene "$scene" --data-dir "$work/data" \
    "${args[@]}" 2>/dev/null
  cat "$work/count"
}

printf '%-20s %-6s %12s %12s %10s\n' scene trace "calls@$short" "calls@$long" per_frame
for scene in LobbyScene NormalGameScene CpuBattleGameScene StreamingScene; do
  for trace in 0 1; do
    a=$(count "$scene" "$short" "$trace")
    b=$(count "$scene" "$long" "$trace")
    printf '%-20s %-6s %12s %12s %10.3f\n' "$scene" "$trace" "$a" "$b" "$(echo "($b - $a) / ($long - $short)" | bc -l)"
  done
done

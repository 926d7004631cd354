#!/usr/bin/env bash
# Plays headless duels against the computer with a player who drops pieces at random, and prints, for each
# difficulty, how often the computer won and how long the duels lasted.
#   scripts/duel-stats.sh [SEEDS] [BINARY]
set -euo pipefail
seeds=${1:-10}
bin=${2:-build/release/mergeduel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
maxFrames=$((75 * 900))  # 15 minutes of play at most

# The lobby's versus panel, a difficulty, then a drop every 30 frames at a random spot over the player's board.
inputFor() {  # difficulty-button seed
  echo "10 tap VersusButton"
  echo "60 tap $1"
  awk -v seed="$2" -v last="$maxFrames" 'BEGIN {
    srand(seed)
    for (f = 150; f < last; f += 30) {
      x = 60 + int(rand() * 410)
      printf "%d down %d 1300\n%d up\n", f, x, f + 2
    }
  }'
}

printf "%-8s %6s %6s %10s %10s %10s\n" difficulty duels cpuWins "min(s)" "median(s)" "max(s)"
for level in Easy Normal Hard Lunatic; do
  wins=0
  lengths=()
  for ((s = 1; s <= seeds; s++)); do
    inputFor "${level}Button" "$s" >"$work/in.txt"
    rm -rf "$work/data"
    "$bin" --headless --seed "$s" --data-dir "$work/data" --input "$work/in.txt" --frames "$maxFrames" \
      --trace "$work/t.jsonl" --log-level off >/dev/null 2>&1 || true
    start=$(grep -m1 '"event":"difficulty"' "$work/t.jsonl" | sed 's/.*"frame":\([0-9]*\).*/\1/')
    over=$(grep -m1 '"event":"gameover"' "$work/t.jsonl" || true)
    if [[ -z "$over" ]]; then
      lengths+=("$(((maxFrames - start) / 75))")
      continue
    fi
    end=$(sed 's/.*"frame":\([0-9]*\).*/\1/' <<<"$over")
    [[ "$over" == *'"playerWins":false'* ]] && wins=$((wins + 1))
    lengths+=("$(((end - start) / 75))")
  done
  sorted=($(printf "%s\n" "${lengths[@]}" | sort -n))
  printf "%-8s %6d %6d %10d %10d %10d\n" "$level" "$seeds" "$wins" "${sorted[0]}" "${sorted[$((seeds / 2))]}" \
    "${sorted[$((seeds - 1))]}"
done

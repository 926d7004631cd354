#!/usr/bin/env bash
# Two solo matches at once on one data folder, again and again. Each process gains gold and offers its
# score as the best; at the end the save holds the sum of both processes' gains and the better score.
#
#   tests/reliability/concurrent.sh build/release/mergeduel [PAIRS]      (default 4)

source "$(dirname "$0")/lib.sh"
PAIRS=${2:-4}
DIR=$WORK/data
flood 20 40000 >"$WORK/flood.txt"
new_folder "$DIR" 1000
sqlite3 "$DIR/save.db" "INSERT OR REPLACE INTO kv VALUES('HighScore_N_0_1', 2, NULL, 150.0)"

score_of() { grep -o '"event":"gameover","playerWins":[a-z]*,"score":[0-9.e+-]*' "$1" | sed 's/.*"score"://'; }

gold=1000
best=150
for ((p = 0; p < PAIRS; p++)); do
  pids=()
  seed=$((2 * p))
  for side in a b; do
    seed=$((seed + 1))
    "$MD" --headless --scene NormalGameScene --seed "$seed" --input "$WORK/flood.txt" --frames 40000 \
      --data-dir "$DIR" --trace "$WORK/$side.jsonl" --log-level off &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "pair $p: a process failed"; done
  for side in a b; do
    gold=$((gold + $(gold_gains "$WORK/$side.jsonl")))
    s=$(score_of "$WORK/$side.jsonl")
    [[ -n "$s" ]] || fail "pair $p: match $side did not end"
    best=$(awk -v a="$best" -v b="$s" 'BEGIN { print (b > a ? b : a) }')
  done
  check_folder "$DIR"
  stored=$(kv "$DIR/save.db" Gold)
  [[ "$stored" -eq "$gold" ]] || fail "pair $p: the save holds $stored gold, the two processes make it $gold"
  storedBest=$(kvf "$DIR/save.db" HighScore_N_0_1)
  awk -v a="$storedBest" -v b="$best" 'BEGIN { exit !(a == b) }' || fail "pair $p: best $storedBest, should be $best"
done
echo "concurrent: $PAIRS pairs of matches on one folder; gold $gold (1000 + every gain of both), best $best"

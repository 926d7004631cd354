#!/usr/bin/env bash
# kill -9 at random moments while the game buys pictures in the lobby and while it plays solo matches.
# After every kill both stores pass SQLite's integrity check and nothing is kept aside as broken; across
# purchases no gold is lost (gold + 25 x pictures bought stays what it was); across matches gold and the
# best score never go down.
#
#   tests/reliability/kill9.sh build/release/mergeduel [RUNS]      (RUNS kills in all, default 40)

source "$(dirname "$0")/lib.sh"
RUNS=${2:-40}
START=100000
DIR=$WORK/data

shop_spree >"$WORK/shop.txt"
flood 40 40000 >"$WORK/flood.txt"

owned() { sqlite3 "$1" "SELECT count(*) FROM kv WHERE key LIKE 'P!_%' ESCAPE '!' AND key <> 'P_0_0' AND ival = 1"; }

# How long an uninterrupted run takes, so that the kills spread over all of it.
duration_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$MD" --headless --data-dir "$DIR" --log-level off "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000 + 1))
}

# Starts the game and kills it after a random part of `ms` milliseconds.
run_and_kill() {
  local ms=$1
  shift
  "$MD" --headless --data-dir "$DIR" --log-level off "$@" >/dev/null 2>&1 &
  local pid=$!
  local wait=$((RANDOM * 32768 + RANDOM))
  wait=$((wait % ms))
  sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

new_folder "$DIR" $START
shop_ms=$(duration_ms --input "$WORK/shop.txt")
total=$(owned "$DIR/save.db")
gold=$(kv "$DIR/save.db" Gold)
[[ $((gold + 25 * total)) -eq $START && $total -gt 0 ]] || fail "a whole spree should buy and pay: $total bought, $gold left"

purchases=0
for ((i = 0; i < RUNS / 2; i++)); do
  # Everything bought: start over, so that every run has purchases to interrupt.
  if [[ $(owned "$DIR/save.db") -eq $total ]]; then new_folder "$DIR" $START; fi
  before=$(owned "$DIR/save.db")
  run_and_kill "$shop_ms" --input "$WORK/shop.txt"
  check_folder "$DIR"
  bought=$(owned "$DIR/save.db")
  gold=$(kv "$DIR/save.db" Gold)
  purchases=$((purchases + bought - before))
  [[ $((gold + 25 * bought)) -eq $START ]] || fail "kill $i in the shop: $gold gold with $bought pictures bought"
done

new_folder "$DIR" 0
match_ms=$(duration_ms --scene NormalGameScene --input "$WORK/flood.txt" --frames 40000)
for ((i = 0; i < RUNS - RUNS / 2; i++)); do
  gold0=$(kv "$DIR/save.db" Gold)
  best0=$(kvf "$DIR/save.db" HighScore_N_0_1)
  run_and_kill "$match_ms" --scene NormalGameScene --seed "$i" --input "$WORK/flood.txt" --frames 40000
  check_folder "$DIR"
  gold1=$(kv "$DIR/save.db" Gold)
  best1=$(kvf "$DIR/save.db" HighScore_N_0_1)
  [[ ${gold1:-0} -ge ${gold0:-0} ]] || fail "kill $i in a match: gold went from $gold0 to $gold1"
  awk -v a="${best0:-0}" -v b="${best1:-0}" 'BEGIN { exit !(b >= a) }' || fail "kill $i: best went from $best0 to $best1"
done
echo "kill9: $RUNS kills ($((RUNS / 2)) in the shop, $purchases purchases done before them; $((RUNS - RUNS / 2)) in matches," \
  "gold now $(kv "$DIR/save.db" Gold), best ${best1:-0}): every store whole, no gold or picture lost"

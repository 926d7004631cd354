#!/usr/bin/env bash
# Hostile values in the settings file: a solo match with a slider at NaN, an infinity, +-1e30, -1 or 2 plays
# exactly as with the value it is brought to (0 or 1): the same trace, bit for bit. A merge rule, opponent
# level or sound choice out of range plays as its default, so no stray high-score key appears. The settings
# file keeps every hostile value as it was.
#
#   tests/reliability/hostile.sh build/release/mergeduel [together|each] [FRAMES]
#
# By default the four sliders take each hostile value together; with "each", one slider at a time. Each match
# runs FRAMES frames (default 40000: to its end, which it must reach); fewer compare only their beginnings.

source "$(dirname "$0")/lib.sh"
MODE=${2:-together}
FRAMES=${3:-40000}
flood 20 40000 >"$WORK/flood.txt"
NAN_BITS=2143289344  # a quiet NaN as the store keeps it: the float's bits, no REAL

# Plays one match on a fresh folder whose settings get the rows `values` (SQL VALUES list); prints its trace.
play() {
  local dir=$WORK/data-$1 values=$2
  new_folder "$dir" 0
  [[ -z "$values" ]] || sqlite3 "$dir/settings.db" "INSERT OR REPLACE INTO kv VALUES $values"
  local before
  before=$(sqlite3 "$dir/settings.db" "SELECT key, type, quote(ival), quote(fval) FROM kv ORDER BY key")
  "$MD" --headless --seed 3 --scene NormalGameScene --input "$WORK/flood.txt" --frames "$FRAMES" --data-dir "$dir" \
    --trace "$WORK/$1.jsonl" --log-level off || fail "$1: exit status $?"
  ((FRAMES < 40000)) || grep -q '"event":"gameover"' "$WORK/$1.jsonl" || fail "$1: the match never ended"
  [[ "$before" == "$(sqlite3 "$dir/settings.db" "SELECT key, type, quote(ival), quote(fval) FROM kv ORDER BY key")" ]] ||
    fail "$1: the settings file changed"
  check_folder "$dir"
}

same() { cmp -s "$WORK/$1.jsonl" "$WORK/$2.jsonl" || fail "$1 does not play as $2"; }

sliders=(Friction Bounce Speed Weight)
row() { # key, SQL ival, SQL fval
  echo "('$1', 2, $2, $3)"
}
rows() { # the rows for `keys` at one value
  local ival=$1 fval=$2 out="" k
  shift 2
  for k in "$@"; do out+="${out:+,}$(row "$k" "$ival" "$fval")"; done
  echo "$out"
}

hostile=("NULL 9e999 1" "NULL -9e999 0" "NULL 1e30 1" "NULL -1e30 0" "NULL -1.0 0" "NULL 2.0 1" "$NAN_BITS NULL 0")
if [[ "$MODE" == each ]]; then groups=("${sliders[@]}"); else groups=("${sliders[*]}"); fi
runs=0
for g in "${groups[@]}"; do
  read -ra keys <<<"$g"
  tag=${g// /-}
  play "$tag-0" "$(rows NULL 0.0 "${keys[@]}")"
  play "$tag-1" "$(rows NULL 1.0 "${keys[@]}")"
  for h in "${hostile[@]}"; do
    read -r ival fval to <<<"$h"
    name="$tag-$ival-$fval"
    play "$name" "$(rows "$ival" "$fval" "${keys[@]}")"
    same "$name" "$tag-$to"
    runs=$((runs + 1))
  done
done

play merge-default ""
for c in "Merge 99" "Merge 0" "Merge -5" "VsCPU 77" "CpuSound 9"; do
  read -r key value <<<"$c"
  play "$key$value" "('$key', 1, $value, NULL)"
  same "$key$value" merge-default
  runs=$((runs + 1))
done
if grep -h '"event":"highscore"' "$WORK"/*.jsonl | grep -v '"key":"HighScore_N_0_1"'; then fail "a stray high-score key"; fi
echo "hostile: $runs matches with hostile settings ($MODE, $FRAMES frames) played exactly as with the values they read as"

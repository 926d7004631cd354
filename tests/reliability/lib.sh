# Shared by the reliability scripts: the program under test, data folders, and checks on the store files.
# Sourced, not run. Every script takes the program as its first argument (or $MERGEDUEL).

set -euo pipefail

MD=${1:-${MERGEDUEL:-}}
if [[ -z "$MD" || ! -x "$MD" ]]; then
  echo "usage: $0 PATH/TO/mergeduel [COUNT]" >&2
  exit 2
fi
MD=$(realpath "$MD")
command -v sqlite3 >/dev/null || { echo "$0: needs the sqlite3 command (scripts/setup.sh --test)" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mergeduel-reliability-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An integer from the store file (empty when the key is missing).
kv() { sqlite3 "$1" "SELECT ival FROM kv WHERE key = '$2'"; }
kvf() { sqlite3 "$1" "SELECT fval FROM kv WHERE key = '$2'"; }

# Both stores of a data folder pass SQLite's full integrity check and nothing was kept aside as broken.
check_folder() {
  local dir=$1 db
  for db in "$dir/settings.db" "$dir/save.db"; do
    [[ -f "$db" ]] || continue
    local result
    result=$(sqlite3 "$db" "PRAGMA integrity_check") || fail "$db cannot be opened"
    [[ "$result" == "ok" ]] || fail "$db fails the integrity check: $result"
  done
  if compgen -G "$dir/*.corrupt-*" >/dev/null; then fail "a store in $dir was kept aside as broken"; fi
}

# A data folder the game has made, with `gold` gold in the save.
new_folder() {
  local dir=$1 gold=$2
  rm -rf "$dir"
  "$MD" --headless --frames 1 --data-dir "$dir" --log-level off
  sqlite3 "$dir/save.db" "INSERT OR REPLACE INTO kv VALUES('Gold', 1, $gold, NULL)"
}

# Drops across the solo container every 14 frames from frame `from` to `to`.
flood() {
  local from=$1 to=$2 i=0 f
  local xs=(150 930 540 300 780 420 660 200 880)
  for ((f = from; f < to; f += 14, i++)); do
    local x=${xs[i % 9]}
    printf '%d down %d 300\n%d move %d 300\n%d up\n' "$f" "$x" $((f + 1)) "$x" $((f + 3))
  done
}

# Taps every shop entry of every character: each one not owned yet is a purchase.
shop_spree() {
  local f=5 c e
  echo "$f tap ShopButton"
  for ((c = 0; c < 9; c++)); do
    f=$((f + 20))
    echo "$f tap ShopCharacter$c"
    for ((e = 0; e < 9; e++)); do
      f=$((f + 3))
      echo "$f tap ShopEntryButton$e"
    done
  done
}

# Sum of the "add" fields of a trace's gold events.
gold_gains() { { grep -o '"event":"gold","add":-\?[0-9]*' "$1" || true; } | sed 's/.*"add"://' | awk '{s += $1} END {print s + 0}'; }

#!/usr/bin/env bash
# Store files the game cannot use as they are: a named pipe, a folder, an unreadable file, a truncated file,
# another program's database, a full disk. Each run ends normally with one clear line about the store; a
# file that is merely out of reach is left exactly as it was and nothing in it is lost; a file that is not
# a store is kept aside byte for byte and a fresh store takes its place.
#
#   tests/reliability/store-cases.sh build/release/mergeduel
#
# The full disk is a 1 MiB tmpfs in a private mount namespace (unshare) where the machine allows one, else a
# file-size limit (ulimit -f) that makes every write that grows a file fail (NO_TMPFS=1 picks that one).

source "$(dirname "$0")/lib.sh"
printf '5 tap ShopButton\n30 tap ShopEntryButton1\n' >"$WORK/buy.txt"

# Runs the game on `dir` with one purchase; `as` may run it as another user. Leaves stderr in $WORK/err.
run() {
  local dir=$1
  shift
  timeout 20 "$@" "$MD" --headless --data-dir "$dir" --input "$WORK/buy.txt" --log-level error \
    --trace "$WORK/trace.jsonl" 2>"$WORK/err" || fail "$dir: exit status $? ($(cat "$WORK/err"))"
}
says() {
  grep -qF -- "$1" "$WORK/err" || fail "expected a line saying \"$1\", got: $(cat "$WORK/err")"
  grep -qF -- "$1" "$WORK/trace.jsonl" || fail "the trace should have \"$1\" too"
}
digest() { sha256sum "$1" | cut -d' ' -f1; }
cases=0

# -- special files: never opened, left where they are
for what in pipe folder; do
  for store in save settings; do
    dir=$WORK/$what-$store
    new_folder "$dir" 4321
    rm -f "$dir/$store.db"
    if [[ $what == pipe ]]; then mkfifo "$dir/$store.db"; else mkdir "$dir/$store.db"; fi
    run "$dir"
    [[ $what == pipe ]] && { [[ -p "$dir/$store.db" ]] || fail "the pipe is gone"; }
    [[ $what == folder ]] && { [[ -d "$dir/$store.db" ]] || fail "the folder is gone"; }
    says "$store store: cannot use $dir/$store.db (it is a ${what/pipe/named pipe}"
    if [[ $store == settings ]]; then  # the save goes on as ever: the purchase is in it
      [[ $(kv "$dir/save.db" Gold) -eq 4296 && $(kv "$dir/save.db" P_0_1) -eq 1 ]] || fail "the save did not work"
    fi
    cases=$((cases + 1))
  done
done

# -- unreadable: no permission (as an ordinary user; root reads everything)
dir=$WORK/unreadable
new_folder "$dir" 4321
before=$(digest "$dir/save.db")
chmod 0777 "$dir"
chmod 0666 "$dir/settings.db"
chmod 0000 "$dir/save.db"
as=()
md=$MD
if [[ $(id -u) -eq 0 ]]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # The ordinary user runs a copy of the program from here (the build may sit in a private home), reads the
  # input and writes the trace.
  chmod 0755 "$WORK"
  mkdir -p "$WORK/bin"
  cp "$MD" "$WORK/bin/mergeduel"
  MD=$WORK/bin/mergeduel
  chmod 0644 "$WORK/buy.txt"
  : >"$WORK/trace.jsonl"
  chmod 0666 "$WORK/trace.jsonl"
fi
run "$dir" "${as[@]}"
MD=$md
says "save store: cannot use $dir/save.db"
says "read-only"
chmod 0644 "$dir/save.db"
[[ $(digest "$dir/save.db") == "$before" ]] || fail "the unreadable save was written"
[[ $(kv "$dir/save.db" Gold) -eq 4321 ]] || fail "gold lost"
cases=$((cases + 1))

# -- not a store: kept aside as it was, replaced by a fresh one
broken() { # name, how to break save.db, what the line says
  local dir=$WORK/$1
  new_folder "$dir" 4321
  sqlite3 "$dir/save.db" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
    INSERT INTO kv SELECT 'filler' || i, 1, i, NULL FROM n"
  eval "$2"
  local bytes
  bytes=$(digest "$dir/save.db")
  run "$dir"
  says "$3"
  local kept
  kept=$(compgen -G "$dir/save.db.corrupt-*" | grep -v -- '-wal$\|-shm$' | head -1) || true
  [[ -n "$kept" && $(digest "$kept") == "$bytes" ]] || fail "$1: not kept aside byte for byte"
  [[ $(sqlite3 "$dir/save.db" "PRAGMA integrity_check") == ok ]] || fail "$1: the fresh store is not whole"
  cases=$((cases + 1))
}
broken truncated 'truncate -s 20000 "$dir/save.db"' "save store: $WORK/truncated/save.db is unusable"
broken "wrong-schema" 'rm "$dir/save.db"; sqlite3 "$dir/save.db" "CREATE TABLE scores(name TEXT, points INTEGER)"' \
  "it is some other database (tables: scores)"
broken "newer-schema" 'sqlite3 "$dir/save.db" "PRAGMA user_version = 7"' "it has schema version 7"
broken "not-sqlite" 'head -c 9000 /dev/urandom >"$dir/save.db"' "it is not a SQLite database"

# An empty file (truncated to nothing) holds nothing to lose: it becomes the store.
dir=$WORK/empty
new_folder "$dir" 4321
: >"$dir/save.db"
run "$dir"
[[ ! -s "$WORK/err" ]] || fail "an empty save needs no message: $(cat "$WORK/err")"
cases=$((cases + 1))

# -- a full disk: the save is read-only, shows its gold, and nothing is lost once space is back
cat >"$WORK/full.sh" <<'INNER'
set -euo pipefail  # lib.sh's functions, MD and WORK come from the caller
mnt=$WORK/mnt
mkdir -p "$mnt"
mount -t tmpfs -o size=1m tmpfs "$mnt"
new_folder "$mnt/d" 4321
dd if=/dev/zero of="$mnt/fill" bs=4k 2>/dev/null || true
for attempt in 1 2; do   # the second start finds what the first one left beside the file
  timeout 20 "$MD" --headless --data-dir "$mnt/d" --input "$WORK/buy.txt" --log-level error --trace "$WORK/t.jsonl" \
    2>"$WORK/err" || { echo "FAIL: exit status $? on a full disk" >&2; exit 1; }
  grep -qF "save store: cannot use $mnt/d/save.db" "$WORK/err" || { echo "FAIL: no word on the full disk: $(cat "$WORK/err")" >&2; exit 1; }
done
rm "$mnt/fill"
check_folder "$mnt/d"
[[ $(kv "$mnt/d/save.db" Gold) -eq 4321 ]] || { echo "FAIL: gold lost on a full disk" >&2; exit 1; }
[[ -z $(kv "$mnt/d/save.db" P_0_1) ]] || { echo "FAIL: a purchase half-saved on a full disk" >&2; exit 1; }
INNER
export MD WORK
export -f new_folder kv check_folder fail
full="tmpfs"
if [[ -z "${NO_TMPFS:-}" ]] && unshare -rm sh -c "mount -t tmpfs -o size=64k tmpfs '$WORK'" 2>/dev/null; then
  unshare -rm bash "$WORK/full.sh" || fail "full disk"
else
  full="file-size limit"
  dir=$WORK/full
  new_folder "$dir" 4321
  # Every write that grows a file fails (EFBIG); SIGXFSZ is ignored so the write itself reports it.
  # Standard error goes through a pipe: the limit would stop a file there too.
  (trap '' XFSZ; ulimit -f 0; exec timeout 20 "$MD" --headless --data-dir "$dir" --input "$WORK/buy.txt" \
    --log-level error 2>&1 >/dev/null) | cat >"$WORK/err" || fail "exit status $? under a file-size limit"
  grep -qF "save store" "$WORK/err" || fail "no word on the failed writes: $(cat "$WORK/err")"
  check_folder "$dir"
  [[ $(kv "$dir/save.db" Gold) -eq 4321 && -z $(kv "$dir/save.db" P_0_1) ]] || fail "a failed write lost or half-saved"
fi
cases=$((cases + 1))
echo "store-cases: $cases cases (pipe, folder, unreadable, truncated, other schemas, not SQLite, empty, full disk by $full): all survived"

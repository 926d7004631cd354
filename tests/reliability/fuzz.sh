#!/usr/bin/env bash
# A fuzz run of the command line and of input files: random flag sets (good and bad values) and random input
# files (valid lines, broken ones, huge numbers, long lines, stray bytes). Meant for the sanitizer build.
# Every run must end by itself within its time limit with status 0, 1 or 2, with no sanitizer report; a
# refusal (status 2) is one line on standard error, and a failure (status 1) says why in a line of its own.
#
#   tests/reliability/fuzz.sh build/asan/mergeduel [CASES] [SEED]      (default 24 cases, seed from the clock)
#
# The seed of a failing case is printed, so that the run can be repeated.

source "$(dirname "$0")/lib.sh"
CASES=${2:-24}
SEED=${3:-$(date +%s)}
RANDOM=$SEED
LIMIT=${FUZZ_TIME_LIMIT:-90}
# Leaks count as sanitizer reports, with the same list of system libraries' own leaks as the tests.
SUPPRESSIONS=$(realpath "$(dirname "$0")/../lsan.supp")
mkdir -p "$WORK/dir"
: >"$WORK/plain-file"

pick() { local a=("$@"); echo "${a[RANDOM % ${#a[@]}]}"; }
# Half the cases are clean, so that runs get far; the others have a bad value in about one place in five.
bad() { ((DIRTY && RANDOM % 5 == 0)); }
digits() { local n=$1 s=""; for ((k = 0; k < n; k++)); do s+=$((RANDOM % 10)); done; echo "${s:-0}"; }

number() {
  if ! bad; then pick "$((RANDOM % 300 + 1))" "$(digits 12)" "18446744073709551615"; return; fi
  pick "$((RANDOM % 300))" "$((RANDOM % 300 + 1))" "0" "-1" "-$(digits 3)" "$(digits 20)" "$(digits 25)" "18446744073709551615" \
    "18446744073709551616" "1e3" "0x10" "+5" " 7" "7 " "" "abc" "$((RANDOM % 50)).5"
}
coordinate() {
  if ! bad; then pick "$((RANDOM % 1080))" "$((RANDOM % 2280)).25" "-$((RANDOM % 500))" "3.4e38" "0.000001"; return; fi
  pick "$((RANDOM % 1080))" "-$((RANDOM % 500))" "1e39" "-1e39" "nan" "inf" "3.4e38" "0.000001" "x" "" "1,5"
}
name() {
  bad && { pick "No Such Thing" "" "ü名前"; return; }
  pick ShopButton SoloButton StartSoloButton OptionsButton Main_Lo_Exit ShopEntryButton1 ShopCharacter3 Merge3Button \
    SpeedSlider ExitButton LeaveButton ReturnButton VersusButton NormalButton
}
input_line() {
  local f=$1
  local kinds=9
  bad && kinds=14
  case $((RANDOM % kinds)) in
    0 | 1) echo "$f down $(coordinate) $(coordinate)" ;;
    2 | 3) echo "$f move $(coordinate) $(coordinate)" ;;
    4) echo "$f up" ;;
    5 | 6 | 7) echo "$f tap $(name)" ;;
    8) if bad; then echo "$f key $(pick Nope "")"; else echo "$f key $(pick Left Right Space Return Escape A D Up)"; fi ;;
    9) echo "$(number) $(pick down up tap key move jump)" ;;
    10) echo "$f $(pick down move) $(coordinate)" ;;
    11) head -c $((RANDOM % 200)) /dev/urandom | tr -d '\n' ; echo ;;
    12) printf '%s %s\n' "$f" "$(head -c $((RANDOM % 9000 + 4000)) /dev/zero | tr '\0' 'x')" ;;
    13) echo "# $f comment $(coordinate)" ;;
  esac
}
input_file() {
  local lines=$((RANDOM % 40)) f=1 i
  for ((i = 0; i < lines; i++)); do
    f=$((f + RANDOM % (RANDOM % 2 ? 30 : 3)))
    if bad && ((RANDOM % 5 == 0)); then f=$((f - 5)); fi  # now and then backwards
    input_line "$f"
  done
}

flags() {
  local out=(--headless) framesGiven=0
  ((RANDOM % 3)) && out+=(--scene "$(pick LobbyScene NormalGameScene NormalGameScene CpuBattleGameScene StreamingScene)")
  bad && out+=(--scene "$(pick Nowhere "" normalgamescene)")
  ((RANDOM % 2)) && out+=(--seed "$(number)")
  # A valid frame count may be huge and the run as long as asked: given here, it is always a bad one.
  if bad; then
    out+=(--frames "$(pick 0 -1 "" abc "$(digits 25)" 18446744073709551616 1e3 +5 " 7" 0x10 "$((RANDOM % 50)).5")")
    framesGiven=1
  fi
  local d=$((RANDOM % 6))
  bad || d=3
  case $d in
    0) out+=(--data-dir "") ;;
    1) out+=(--data-dir "$WORK/plain-file") ;;
    2) out+=(--data-dir /dev/null) ;;
    *) out+=(--data-dir "$WORK/data$((RANDOM % 3))") ;;
  esac
  local t=$((RANDOM % 8))
  bad || t=$((3 + RANDOM % 5))
  case $t in
    0) out+=(--trace "") ;;
    1) out+=(--trace /dev/full) ;;
    2) out+=(--trace "$WORK/dir") ;;
    3 | 4) out+=(--trace "$WORK/t.jsonl") ;;
  esac
  local sh=$((RANDOM % 8))
  bad || sh=$((RANDOM % 2 ? 0 : 4))
  case $sh in
    0) out+=(--screenshot "$WORK/s.png") ;;
    1) out+=(--screenshot "$WORK/s.jpg") ;;
    2) out+=(--screenshot "$WORK/none/s.png") ;;
    3) out+=(--screenshot "") ;;
  esac
  if bad; then
    out+=(--input "$(pick /dev/zero "$WORK/dir" "$WORK/none.txt")")
  elif ((RANDOM % 4)); then
    out+=(--input "$WORK/in.txt")
  fi
  ((RANDOM % 3)) && out+=(--log-level "$(pick trace debug info warn error off)")
  bad && out+=(--log-level "$(pick loud "" OFF)")
  ((RANDOM % 4)) || out+=(--mute)
  bad && ((RANDOM % 3 == 0)) && out+=("$(pick --bogus -x --frames= --seed)")
  # Without a frame limit of its own a run may be long by design; the fuzz wants short ones.
  ((framesGiven)) || out+=(--frames "$((RANDOM % 300 + 1))")
  printf '%s\0' "${out[@]}"
}

statuses=(0 0 0)
for ((c = 0; c < CASES; c++)); do
  caseSeed=$RANDOM$RANDOM
  RANDOM=$caseSeed
  DIRTY=$((RANDOM % 2))
  input_file >"$WORK/in.txt"
  mapfile -d '' args < <(flags)
  set +e
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SUPPRESSIONS} \
    timeout "$LIMIT" "$MD" "${args[@]}" >/dev/null 2>"$WORK/err"
  status=$?
  set -e
  what="case $c (seed $caseSeed; flags: ${args[*]})"
  [[ $status -ne 124 ]] || fail "$what: still running after $LIMIT s"
  [[ $status -le 2 ]] || fail "$what: exit status $status: $(tail -5 "$WORK/err")"
  if grep -q "Sanitizer\|runtime error:" "$WORK/err"; then fail "$what: $(grep -m3 "Sanitizer\|runtime error:" "$WORK/err")"; fi
  if [[ $status -eq 2 ]]; then
    [[ $(wc -l <"$WORK/err") -eq 1 ]] && head -1 "$WORK/err" | grep -q '^mergeduel: ' ||
      fail "$what: a refusal must be one line: $(head -3 "$WORK/err")"
  elif [[ $status -eq 1 ]]; then
    grep -q '^mergeduel: \|^\[error\] ' "$WORK/err" || fail "$what: failed without saying why: $(head -3 "$WORK/err")"
  fi
  [[ -z "${FUZZ_VERBOSE:-}" ]] || echo "$status dirty=$DIRTY $(head -c 200 "$WORK/err" | head -1)"
  statuses[status]=$((statuses[status] + 1))
  RANDOM=$((caseSeed + 1))
done
echo "fuzz: $CASES cases from seed $SEED: ${statuses[0]} ran, ${statuses[1]} failed with a reason, ${statuses[2]} refused in one line; no hang, no sanitizer report"

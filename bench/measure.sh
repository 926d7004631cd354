#!/usr/bin/env bash
# Times whole processes of the game the way docs/performance.md quotes them: hyperfine runs the commands of
# a comparison in one call, one after the other, and prints every figure with the command that produced it
# (on a busy machine, run it twice and compare the ratios, not the times). Installs hyperfine and Xvfb from
# Debian's archive first when they are missing.
#
#   bench/measure.sh [BUILD=build/release] [RUNS=10]
#
# What it measures:
#   start-up   the first lobby frame, headless, against `mergeduel --help`
#   window     the first lobby frame in a window under Xvfb (no window manager), a stored place and none,
#              against `mergeduel --help`
#   play       100 s of the duel and 1,000 s of auto-play, headless
#   idle       processor time of 2 s and 12 s of the idle lobby in a window at 540 x 1140 and 1080 x 2280
#              (the difference is 10 s of idling); frame times and peak memory of the duel and auto-play at
#              1080 x 2280
set -euo pipefail
build=${1:-build/release}
runs=${2:-10}
# What it runs with, from Debian's archive.
. "$(dirname "$0")/needs.sh"
needs hyperfine:hyperfine Xvfb:xvfb bc:bc /usr/bin/time:time
bin=$build/mergeduel
work=$(mktemp -d /tmp/mergeduel-measure-XXXXXX)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

section() { printf '\n## %s\n\n' "$1"; }
# hyperfine's summary, with the commands it compared.
compare() { hyperfine -N --style basic --runs "$runs" --warmup 1 "$@" 2>&1 | grep -v '^ *$'; }

section "start-up, headless"
mkdir -p "$work/h"
compare "$bin --help" "$bin --headless --frames 1 --data-dir $work/h --log-level off"

# A display of its own, the size of the tall window, with no window manager.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1080x2280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -u "$fd" display
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

section "start-up, window (DISPLAY=$DISPLAY, no window manager)"
"$bin" --mute --frames 1 --data-dir "$work/w" >/dev/null 2>&1  # stores the window's place
compare "$bin --help" "$bin --mute --frames 1 --data-dir $work/w --log-level off" \
  --prepare "rm -rf $work/fresh" "$bin --mute --frames 1 --data-dir $work/fresh --log-level off"

section "play, headless"
compare "$bin --headless --seed 7 --frames 7500 --scene CpuBattleGameScene --data-dir $work/d --log-level off" \
  "$bin --headless --seed 1 --frames 75000 --scene StreamingScene --data-dir $work/a --log-level off"

section "idle lobby in a window: processor time (user + system, mean of $runs)"
cpu() {  # prints mean user+system seconds of a command
  hyperfine -N --style none --runs "$runs" --warmup 1 --export-json "$work/cpu.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f" % (r["user"]+r["system"]))' \
    "$work/cpu.json"
}
for size in "" "--fullscreen"; do
  short="$bin --mute --frames 150 $size --data-dir $work/i --log-level off"
  long="$bin --mute --frames 900 $size --data-dir $work/i --log-level off"
  a=$(cpu "$short")
  b=$(cpu "$long")
  echo "'$long' minus '$short': $(echo "$b - $a" | bc -l) s of processor time for 10 s of idle lobby"
done

section "frame times and peak memory in a window at 1080 x 2280 (the program's own debug line, /usr/bin/time)"
for scene in CpuBattleGameScene StreamingScene; do
  rm -rf "$work/f"
  echo "/usr/bin/time -f '%M KB' $bin --mute --fullscreen --seed 7 --frames 750 --scene $scene --log-level debug:"
  /usr/bin/time -f 'peak resident %M KB' "$bin" --mute --fullscreen --seed 7 --frames 750 --scene "$scene" \
    --data-dir "$work/f" --log-level debug 2>&1 | grep -E 'frame times|peak resident' | sed 's/^/  /'
done

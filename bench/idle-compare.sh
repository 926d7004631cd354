#!/usr/bin/env bash
# Processor time of 10 s in a window under Xvfb (no window manager, muted), two builds side by side: each
# figure is `--frames 900` minus `--frames 150` (user + system, mean of RUNS hyperfine runs), the two builds
# measured in turn, ROUNDS times; hyperfine and Xvfb are installed from Debian's archive first when they are
# missing. Three cases at 540 x 1140 and at 1080 x 2280 (--fullscreen):
#   seen   the lobby as a returning player sees it (a data folder that has shown the how-to panel)
#   fresh  the lobby in a fresh data folder (the how-to panel open over it)
#   solo   a solo match, seed 7, a drop every 45 frames, in a fresh data folder
#
#   bench/idle-compare.sh BEFORE/mergeduel AFTER/mergeduel [ROUNDS=3] [RUNS=1]
set -euo pipefail
before=$1
after=$2
rounds=${3:-3}
runs=${4:-1}
# What it runs with, from Debian's archive.
. "$(dirname "$0")/needs.sh"
needs hyperfine:hyperfine Xvfb:xvfb python3:python3-minimal
work=$(mktemp -d /tmp/mergeduel-idle-XXXXXX)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1080x2280x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -u "$fd" display
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

for ((f = 45; f < 900; f += 45)); do
  echo "$f down $(((150 + (f * 37) % 240) * 2)) 600"
  echo "$((f + 4)) up"
done >"$work/drops.txt"
cpu() {  # mean user+system seconds of a command; PREP runs before each run
  local prep=$1
  shift
  hyperfine -N --style none --runs "$runs" --prepare "$prep" --export-json "$work/cpu.json" "$*" >/dev/null 2>&1
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f" % (r["user"]+r["system"]))' \
    "$work/cpu.json"
}
for side in before after; do  # a folder that has shown the how-to panel once
  "${!side}" --mute --frames 5 --data-dir "$work/seen-$side" --log-level off >/dev/null 2>&1
done
printf '%-6s %-5s %-6s %-6s %8s\n' round size case build seconds
for ((r = 1; r <= rounds; r++)); do
  for size in 540 1080; do
    big=()
    [[ $size == 1080 ]] && big=(--fullscreen)
    for what in seen fresh solo; do
      for side in before after; do
        bin=${!side}
        case $what in
          seen) prep=true data=$work/seen-$side args=() ;;
          fresh) prep="rm -rf $work/fresh" data=$work/fresh args=() ;;
          solo) prep="rm -rf $work/solo" data=$work/solo args=(--seed 7 --scene NormalGameScene --input "$work/drops.txt") ;;
        esac
        common="--mute ${big[*]} --data-dir $data --log-level off ${args[*]}"
        a=$(cpu "$prep" "$bin $common --frames 150")
        b=$(cpu "$prep" "$bin $common --frames 900")
        printf '%-6s %-5s %-6s %-6s %8.3f\n' "$r" "$size" "$what" "$side" "$(echo "$b - $a" | bc -l)"
      done
    done
  done
done

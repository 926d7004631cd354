#!/usr/bin/env bash
# Plays the lobby in a real window on its own virtual X server with SDL's disk audio driver, moves the
# options' volume sliders while the music plays, and prints the level of each stretch of what was played
# (sox). Not a test: a check by ear, in numbers.
#   scripts/volume-check.sh [build/release/mergeduel]
set -euo pipefail
game=$(realpath "${1:-build/release/mergeduel}")
for tool in Xvfb sox; do command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh --test)"; exit 2; }; done
work=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

Xvfb -displayfd 3 -screen 0 800x1200x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
display=":$(cat display.txt)"

# Seconds at 75 frames a second. The Music slider's track runs across x 350 to 800 at y 790, the Effects
# slider's at y 935; a drag past either end sets 0 or 1.
cat >input.txt <<'IN'
10 tap OptionsButton
# 1: music at its default 0.5, effects 1 (frames 40 to 450)
450 down 365 790
452 move 1080 790
454 up
# 2: music 1 (frames 460 to 870)
870 down 800 790
872 move 0 790
874 up
# 3: music 0, and the click of a button every second at effects 1 (frames 880 to 1290)
900 tap Merge2Button
975 tap Merge2Button
1050 tap Merge2Button
1125 tap Merge2Button
1200 tap Merge2Button
1290 down 800 935
1292 move 575 935
1294 up
# 4: the same clicks at the effects volume that drag leaves (frames 1300 to 1700)
1320 tap Merge2Button
1395 tap Merge2Button
1470 tap Merge2Button
1545 tap Merge2Button
1620 tap Merge2Button
1700 end
IN
# The first start's pages would cover the options: this folder has seen them.
mkdir data
printf '1 tap HowToButton\n3 key Escape\n' >seen.txt
"$game" --headless --how-to-play --data-dir data --input seen.txt >/dev/null 2>&1

DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw env -u SDL_VIDEODRIVER \
  "$game" --data-dir data --input input.txt >game.txt 2>&1

rate=48000
level() {  # $1 start second, $2 length: RMS and peak of both channels together
  sox -t f32 -r $rate -c 2 out.raw -n trim "$1" "$2" stat 2>&1 |
    awk '/RMS     amplitude/ {rms=$3} /Maximum amplitude/ {max=$3} END {printf "RMS %.4f  peak %.4f\n", rms, max}'
}
if command -v sqlite3 >/dev/null; then
  echo "stored at the end: $(sqlite3 data/settings.db "select key, fval from kv where key like '%Volume'" | tr '\n' ' ')"
fi
echo "music 0.5 (default): $(level 2 3.5)"
echo "music 1.0          : $(level 7.5 3.5)"
echo "music 0, clicks at effects 1  : $(level 12 5)"
echo "music 0, clicks at the effects volume stored: $(level 17.6 5)"

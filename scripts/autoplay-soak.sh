#!/usr/bin/env bash
# Leaves auto-play on for a long headless run and checks it from its trace: every match ends by a board's
# overflow with the two result banners, the scene reloads 225 frames (3 s) after each `gameover`, every match
# starts with "Lv.1" on both sides, every piece has 0.8 times the size rule (after its side's expansion steps
# and size points), and no high score is ever offered. Then the resident size at every reload
# (bench_autoplay): the last reload must be within 2 MiB of the second.
#   scripts/autoplay-soak.sh [FRAMES] [SEED] [BUILD_DIR]
set -euo pipefail
frames=${1:-100000}
seed=${2:-1}
build=${3:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/mergeduel" --headless --scene StreamingScene --seed "$seed" --frames "$frames" --data-dir "$work/data" \
  --trace "$work/t.jsonl" --log-level off >/dev/null

python3 - "$work/t.jsonl" "$frames" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
last_frame = int(sys.argv[2])
faults = []
matches = []  # one dict per scene load
for e in lines:
    ev = e["event"]
    if ev == "scene":
        matches.append({"start": e["frame"], "lv": {}, "exp": {True: 0, False: 0}, "size": {True: 0, False: 0},
                        "over": None, "results": 0, "spawns": 0})
        continue
    m = matches[-1]
    if ev == "highscore":
        faults.append(f"frame {e['frame']}: a high score was offered")
    elif ev == "lvtext" and e["frame"] == m["start"]:
        m["lv"][e["player"]] = e["text"]
    elif ev == "expansion":
        m["exp"][e["player"]] = e["level"]
    elif ev == "penalty":
        m["size"][e["player"]] = e["size"]
    elif ev == "gameover":
        m["over"] = e["frame"]
    elif ev == "result":
        m["results"] += 1
    elif ev == "spawn":
        side, lv = e["player"], e["level"]
        E, p = m["exp"][side], m["size"][side]
        rule = 1.5 * 0.738 ** E * 0.31 * 1.23 ** lv * 0.738 ** E * (1 + 0.11 * p)
        if abs(e["size"] - 0.8 * rule) > 1e-3 * rule:
            faults.append(f"frame {e['frame']}: level {lv} piece of size {e['size']}, expected {0.8 * rule:.6f}")
        m["spawns"] += 1
for i, m in enumerate(matches):
    if m["lv"] != {True: "Lv.1", False: "Lv.1"}:
        faults.append(f"match {i + 1} started with levels {m['lv']}")
    if m["over"] is None:
        if i + 1 < len(matches):
            faults.append(f"match {i + 1} was replaced without a result")
        continue
    if m["results"] != 2:
        faults.append(f"match {i + 1}: {m['results']} result banners")
    if i + 1 < len(matches):
        gap = matches[i + 1]["start"] - m["over"]
        if gap != 225:
            faults.append(f"match {i + 1}: reloaded {gap} frames after its gameover")
    elif m["over"] + 225 <= last_frame:
        faults.append(f"match {i + 1}: no reload after its gameover")
ended = [m for m in matches if m["over"] is not None]
lengths = [(m["over"] - m["start"]) / 75 for m in ended]
print(f"frames {last_frame}: {len(matches)} matches started, {len(ended)} ended by overflow, "
      f"{sum(m['spawns'] for m in matches)} pieces checked")
if lengths:
    print(f"match length: min {min(lengths):.0f} s, max {max(lengths):.0f} s")
for f in faults[:20]:
    print("FAULT:", f)
print("trace checks:", "passed" if not faults else f"{len(faults)} faults")
sys.exit(1 if faults else 0)
PY

"$build/bench/bench_autoplay" "$frames"

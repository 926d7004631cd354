#!/usr/bin/env bash
# The browser test, run by CTest: builds the web version (scripts/web.sh --build-only, which installs what it
# needs), then plays it in headless Chromium as a phone (play.mjs) and checks that a seeded run plays the same
# twice (trace.mjs, against the desktop program given as $1). Exits 77, which CTest counts as skipped, only
# where Chromium or emscripten cannot be installed, and says why.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
desktop=${1:-}

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  sudo=(false)
fi
install() {
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@" >&2 ||
    { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
      --no-install-recommends "$@" >&2; }
}

[[ -x /usr/bin/chromium ]] || install chromium || skip "Chromium is not installed and cannot be (apt-get install chromium)"
command -v emcc >/dev/null || install emscripten || skip "emscripten is not installed and cannot be (apt-get install emscripten)"
command -v node >/dev/null || install nodejs || skip "Node.js is not installed and cannot be"
command -v npm >/dev/null || install npm || skip "npm is not installed and cannot be"
command -v sqlite3 >/dev/null || install sqlite3 || exit 1

site=$(bash "$top/scripts/web.sh" --build-only | tail -n1) || { echo "the web build failed" >&2; exit 1; }
[[ -f "$site/mergeduel.wasm" ]] || { echo "the web build left no mergeduel.wasm in $site" >&2; exit 1; }

cd "$here" || exit 1
# The test's one package (puppeteer-core, which drives Debian's Chromium and downloads no browser), as locked.
if [[ ! -d node_modules/puppeteer-core || package-lock.json -nt node_modules/.package-lock.json ]]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >&2 || { echo "npm ci failed" >&2; exit 1; }
fi
status=0
node play.mjs "$site" || status=1
node trace.mjs "$site" ${desktop:+"$desktop"} || status=1
exit $status

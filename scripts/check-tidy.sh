#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy on every source file under src/ (and the project headers
# they include), in parallel, against a build's compile_commands.json. Fails on any finding.
#   bash scripts/check-tidy.sh BUILD_DIR [JOBS]     (JOBS: default MERGEDUEL_TIDY_JOBS, else one per core)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-${MERGEDUEL_TIDY_JOBS:-$(nproc)}}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || {
  echo "clang-tidy is missing: bash scripts/setup.sh --test installs it" >&2
  exit 1
}
[[ -f $build/compile_commands.json ]] || {
  echo "no $build/compile_commands.json: configure that build first" >&2
  exit 1
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The compiler's own warnings are the build's to report (GCC, -Werror): clang is told to ignore the GCC-only
# flags in the database and not to turn its warnings into errors, so only the checks speak here.
find src -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
    --extra-arg=-Wno-error >"$out" 2>&1
status=$?

# A header's finding is reported once for every file that includes it.
grep -E '^[^ ].*: (warning|error): ' "$out" | sed -E "s#^$PWD/##; s#^build/[^/]+/layers/[a-z]+/#src/#" | sort -u
if ((status != 0)); then
  grep -qE ': (warning|error): ' "$out" || cat "$out"
  echo "clang-tidy found the above"
  exit 1
fi
echo "clang-tidy is clean on src/."

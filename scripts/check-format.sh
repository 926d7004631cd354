#!/usr/bin/env bash
# Every C++ file git knows is laid out as .clang-format says; prints the files that are not and exits 1.
# Usage: check-format.sh SOURCE_DIR. Fix with: git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$format" ]]; then
  echo "check-format: clang-format not found (scripts/setup.sh --test installs it)" >&2
  exit 77
fi
# The files git knows; outside a checkout (a source archive), every C++ file under the source folders.
if files=$(git ls-files '*.cpp' '*.hpp' '*.h' 2>/dev/null) && [[ -n "$files" ]]; then
  :
else
  files=$(find src tests bench web \( -name node_modules -prune \) -o \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print 2>/dev/null | sort)
fi
if [[ -z "$files" ]]; then
  echo "check-format: no C++ files found under $(pwd)" >&2
  exit 1
fi
bad=()
while IFS= read -r f; do
  if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done <<<"$files"
if [[ ${#bad[@]} -gt 0 ]]; then
  echo "check-format: ${#bad[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Every C++ file keeps to .clang-format."

#!/usr/bin/env bash
# Fails on an #include that runs up the layers (engine -> game, lab or app; game -> lab or app; lab -> app),
# or that reaches into another layer's internal headers (a path with an "internal" folder in it). The build
# already refuses most of these, since each layer compiles against its own include root; this says which
# line broke the rule, and also covers tests/ and bench/, whose programs see more than one layer.
#   bash scripts/check-layers.sh [top of the repository]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([engine]=0 [game]=1 [lab]=2 [app]=3)

# The layer a file belongs to: tests/<layer> and src/<layer> are that layer; the rest of tests/ (the
# program's tests, the heap counts) and bench/ sit on top with the program.
layer_of() {
  case $1 in
    src/engine/* | tests/engine/* | tests/support/EngineFixture.*) echo engine ;;
    src/game/* | tests/game/* | tests/support/GameFixture.*) echo game ;;
    src/lab/* | tests/lab/*) echo lab ;;
    *) echo app ;;
  esac
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(([a-z]+)/[^"]*)"'
status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_re ]] || continue
  path=${BASH_REMATCH[1]}
  to=${BASH_REMATCH[2]}
  [[ -n ${rank[$to]:-} ]] || continue
  from=$(layer_of "$file")
  if ((rank[$to] > rank[$from])); then
    echo "$file:$line: the $from layer includes \"$path\" from the $to layer above it"
    status=1
  elif [[ $path == */internal/* && $to != "$from" ]]; then
    echo "$file:$line: \"$path\" is internal to the $to layer"
    status=1
  fi
done < <(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' "$include_re" src tests bench)

if ((status == 0)); then echo "Includes keep to the layers."; fi
exit $status

#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the optimised build, the same tests built with Clang, then
# under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors in all three.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs=$(nproc)

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset clang
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

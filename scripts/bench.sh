#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark program (or the ones named).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBX_BUILD_TESTS=OFF
cd "$root/build-bench/bench"
for b in ${@:-bench_*}; do ./"$b"; done

#!/usr/bin/env bash
# Installs what the game needs, builds it with its game folder, and starts it there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBX_BUILD_TESTS=OFF -DBX_BUILD_BENCH=OFF
cd "$root/build/game"
exec ./BrontaxOnline play "$@"

#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh BUILD_DIR [cmake options...]
# BX_BUILD_TARGETS: the targets to build (default: all).
# Compiles through ccache when it is installed (its settings, such as the cache
# folder, come from its configuration files and CCACHE_* variables), and
# links with lld when it is installed (a third of the time of the default linker
# for the large test programs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
linker=()
if command -v ld.lld >/dev/null; then
  linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "${linker[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${BX_BUILD_TARGETS:+--target $BX_BUILD_TARGETS}

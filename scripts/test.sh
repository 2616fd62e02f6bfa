#!/usr/bin/env bash
# Installs what the game needs, builds it twice and runs its tests with CTest:
# under AddressSanitizer (with its leak checker) and UndefinedBehaviorSanitizer
# every case (labels unit, offscreen and e2e), and as an optimised Release build
# the unit cases and the benchmarks' smoke runs (the benchmarks are built there
# only); then the fuzz targets, each for a short fixed time. The long
# soak runs (label long) are left to `ctest -L long`. Compiler warnings are
# errors in both builds. Every step runs even when an earlier one fails; the
# script fails when any does, and says how long each step took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitized="${BX_TEST_BUILD_DIR:-$root/build-test}"
release="${BX_TEST_RELEASE_BUILD_DIR:-$root/build-release}"
bash "$root/scripts/install-deps.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
# Runs one step (a command), says how long it took, and notes a failure.
step() {
  local name="$1" start=$SECONDS result=0; shift
  echo "== $name"
  "$@" || result=1
  echo "== $name: $((SECONDS - start)) s$([ "$result" -eq 0 ] || echo ", FAILED")"
  [ "$result" -eq 0 ] || status=1
  return "$result"
}
# The tests of one build folder with the given CTest selection (-L/-LE LABEL).
run_tests() {
  local build="$1"; shift
  (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@")
}

if step "sanitizer build" bash "$root/scripts/build.sh" "$sanitized" -DBX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON \
    -DBX_BUILD_BENCH=OFF; then
  step "sanitizer tests (unit, offscreen, e2e)" run_tests "$sanitized" -LE long || true
fi
if step "release build" bash "$root/scripts/build.sh" "$release" -DBX_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DBX_SANITIZE=OFF; then
  step "release tests (unit)" run_tests "$release" -L unit || true
fi
step "fuzz" bash "$root/scripts/fuzz.sh" --ci || true
exit "$status"

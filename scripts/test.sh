#!/usr/bin/env bash
# Installs what the game needs, then builds everything and runs every test
# twice: under AddressSanitizer (with its leak checker) and
# UndefinedBehaviorSanitizer, and as an optimised Release build. Compiler
# warnings are errors in both builds. Both suites run even when the first
# fails; the script fails when either does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitized="${BX_TEST_BUILD_DIR:-$root/build-test}"
release="${BX_TEST_RELEASE_BUILD_DIR:-$root/build-release}"
bash "$root/scripts/install-deps.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Builds one folder with the given options and runs its tests.
suite() {
  local build="$1"; shift
  echo "== $build"
  bash "$root/scripts/build.sh" "$build" -DBX_WERROR=ON "$@" &&
    (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

status=0
suite "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON || status=1
suite "$release" -DCMAKE_BUILD_TYPE=Release -DBX_SANITIZE=OFF || status=1
# The fuzz targets, each for a short fixed time.
bash "$root/scripts/fuzz.sh" --ci || status=1
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh                   every target for 60 s each
#   scripts/fuzz.sh TARGET [SECONDS]  one target (name as in fuzz/TARGET_fuzz.cpp), default 60 s
#   scripts/fuzz.sh all SECONDS       every target for SECONDS each
#   scripts/fuzz.sh --ci              every target for a short fixed time, two at a time
#   scripts/fuzz.sh --list            the target names
#
# FUZZ_JOBS: targets run side by side (default 1; --ci uses 2). FUZZ_ARGS: more
# libFuzzer options (for example -jobs=N or -fork=N). FUZZ_ASAN_OPTIONS and
# FUZZ_UBSAN_OPTIONS replace the sanitizer options. Each target keeps its growing corpus in
# build-fuzz/fuzz-corpus/TARGET (seeded from build-fuzz/fuzz-seeds/TARGET, made by
# fuzz_seeds from the content generator's output), and a crashing input goes to
# build-fuzz/fuzz-artifacts/TARGET/; the run then fails. Any crash, sanitizer
# report, leak or time-out fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
ci=0
target="all"
seconds=60
jobs="${FUZZ_JOBS:-1}"
case "${1:-}" in
  --ci) ci=1; seconds="${FUZZ_CI_SECONDS:-12}"; jobs="${FUZZ_JOBS:-2}" ;;
  --list) ls "$root/fuzz" | sed -n 's/_fuzz\.cpp$//p'; exit 0 ;;
  "") ;;
  *) target="$1"; seconds="${2:-60}" ;;
esac

targets=()
if [ "$target" = "all" ]; then
  mapfile -t targets < <(ls "$root/fuzz" | sed -n 's/_fuzz\.cpp$//p')
elif [ -f "$root/fuzz/${target}_fuzz.cpp" ]; then
  targets=("$target")
else
  echo "fuzz.sh: no target '$target' (scripts/fuzz.sh --list)" >&2
  exit 2
fi

bash "$root/scripts/install-deps.sh"
BX_BUILD_TARGETS=fuzz_all bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DBX_FUZZ=ON \
  -DBX_BUILD_TESTS=OFF -DBX_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Seeds come from a generated game folder: the unit-test build's when it has one
# (scripts/test.sh has just made it), else this build's own.
game="${BX_TEST_BUILD_DIR:-$root/build-test}/game"
if [ ! -f "$game/data/models/referencebox.ms3d" ]; then
  ninja -C "$build" -j "$(nproc)" game_package
  game="$build/game"
fi

rm -rf "$build/fuzz-seeds"
"$build/fuzz/fuzz_seeds" "$build/fuzz-seeds" "$game" >"$build/fuzz-seeds.log" 2>&1 || { cat "$build/fuzz-seeds.log"; exit 1; }
tail -n 1 "$build/fuzz-seeds.log"

# Inputs larger than the default 4 KiB for the readers of whole files.
max_len() {
  case "$1" in
    raw_maps) echo 263200 ;;
    city_map|image|milkshape|package|video|wav|effect|cue_bank|x_file) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

# Leaks count here (the unit tests' options, which may be in the environment, turn them off).
export ASAN_OPTIONS="${FUZZ_ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${FUZZ_UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
logs="$build/fuzz-logs"
mkdir -p "$logs"

run_one() {
  local name="$1" corpus="$build/fuzz-corpus/$1" artifacts="$build/fuzz-artifacts/$1/"
  mkdir -p "$corpus" "$artifacts" "$build/fuzz-seeds/$name"
  local dict=()
  if [ -f "$root/fuzz/dict/$name.dict" ]; then dict=(-dict="$root/fuzz/dict/$name.dict"); fi
  # Standard output carries the game's log lines; the fuzzer's own report is on standard error.
  if "$build/fuzz/bxfuzz_$name" -max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=25 \
      -rss_limit_mb=2560 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts" \
      "${dict[@]}" ${FUZZ_ARGS:-} "$corpus" "$build/fuzz-seeds/$name" >"$logs/$name.log" 2>&1; then
    local runs cov
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -1)"
    cov="$(grep -o 'cov: [0-9]*' "$logs/$name.log" | tail -1)"
    echo "fuzz: $name passed: ${runs:-?} runs, ${cov:-cov: ?}"
  else
    echo "fuzz: $name FAILED (log $logs/$name.log, input in $artifacts)"
    grep -E "ERROR|SUMMARY|runtime error|==[0-9]+==" "$logs/$name.log" | head -20 || true
    return 1
  fi
}

failed=0
running=0
pids=()
names=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
echo "fuzz: $(( ${#targets[@]} - failed )) of ${#targets[@]} targets clean"
[ "$failed" -eq 0 ]

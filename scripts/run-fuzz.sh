#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer with UndefinedBehaviorSanitizer) in
# a tree of their own, or in the KOLVI_FUZZ tree KOLVI_FUZZ_DIR names (CI's sanitizer tree), writes
# the seed corpora with the project's own writers and runs every fuzz target for a fixed number of
# inputs from a fixed seed, with its dictionary where its format has keywords, so that a run is
# repeatable. A single allocation above 512 MB counts as a finding: a reader sizes what it makes
# from the bytes present. Fails when any target reports a finding;
# its log and the input that caused it stay in <tree>/fuzz-findings. The engine's log goes to the
# standard output, libFuzzer's report to the standard error: a target logs nothing for an input
# that reads and a line or two for one it refuses, so a target whose log averages more than
# KOLVI_FUZZ_LOG_BYTES an input floods its runs and fails too.
#   KOLVI_FUZZ_DIR      the tree (default build-fuzz)
#   KOLVI_FUZZ_RUNS     inputs per target (default 3000)
#   KOLVI_FUZZ_TARGETS  a space-separated subset of the targets (default: all of them)
#   KOLVI_JOBS          targets run at once (default: every processor)
#   KOLVI_FUZZ_LOG_BYTES  the engine's log an input may average (default 4096 bytes)
# Extra arguments go to every target (for example -max_total_time=300 for a longer search).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${KOLVI_FUZZ_DIR:-"$root/build-fuzz"}
runs=${KOLVI_FUZZ_RUNS:-3000}
jobs=${KOLVI_JOBS:-$(nproc)}
log_bytes=${KOLVI_FUZZ_LOG_BYTES:-4096}
extra=("$@")

CC=clang CXX=clang++ KOLVI_BUILD_TYPE=Debug KOLVI_JOBS=$jobs KOLVI_TARGET=kolvi_fuzz "$root/scripts/build.sh" "$dir" -DKOLVI_FUZZ=ON

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets keep their scratch files below TMPDIR; all of it goes with the run.
export TMPDIR="$work"
findings="$dir/fuzz-findings"
rm -rf "$findings" "$dir/corpus"
mkdir -p "$findings"
"$dir/bin/kolvi_fuzz_seeds" "$dir/corpus" "$root/Content/Demo/Player.kvdata" "$root/Classes/DemoBundle/Info.plist"

# Leaks inside system libraries are not findings (the sanitizer trees' tests read the same list).
export LSAN_OPTIONS="suppressions=$root/cmake/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0"

# A target's dictionary, when its format has keywords.
declare -A dictionaries=()
while read -r name dictionary; do
  dictionaries[$name]=$dictionary
done < <(grep -v '^$' "$dir/fuzz-dictionaries.txt")

# One target: new inputs go to a folder of the run, the seeds stay as written.
run_target() {
  local name=$1
  local dictionary=()
  if [ -n "${dictionaries[$name]:-}" ]; then dictionary=(-dict="${dictionaries[$name]}"); fi
  mkdir -p "$work/$name"
  if (cd "$work/$name" && "$dir/bin/kolvi_fuzz_$name" -runs="$runs" -seed=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/$name-" "${dictionary[@]}" "${extra[@]}" "$work/$name" "$dir/corpus/$name") \
        >"$findings/$name.out" 2>"$findings/$name.log"; then
    local inputs logged
    inputs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$name.log" | grep -o '[0-9]*$')
    logged=$(stat -c %s "$findings/$name.out")
    if [ "$logged" -gt $((${inputs:-0} * log_bytes)) ]; then
      echo "fuzz: $name FAILED: it logged $logged bytes for $inputs inputs, above $log_bytes an input; the start of its log ($findings/$name.out):"
      head -c 4000 "$findings/$name.out"
      echo
      return 1
    fi
    echo "fuzz: $name ok ($inputs inputs, $logged bytes logged)"
    rm -f "$findings/$name.log" "$findings/$name.out"
  else
    echo "fuzz: $name FAILED; the end of its report ($findings/$name.log) and of its log ($findings/$name.out):"
    tail -n 40 "$findings/$name.log"
    tail -n 10 "$findings/$name.out"
    return 1
  fi
}

if [ -n "${KOLVI_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$KOLVI_FUZZ_TARGETS"
else
  mapfile -t targets < <(grep -v '^$' "$dir/fuzz-targets.txt")
fi
passed=0
failed=0
running=0
# Waits for one running target and counts its result.
collect_one() {
  if wait -n; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  running=$((running - 1))
}
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then collect_one; fi
  run_target "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do collect_one; done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

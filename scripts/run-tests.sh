#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With KOLVI_SANITIZERS=1 (CI sets it)
# the tests run under AddressSanitizer with UndefinedBehaviorSanitizer instead of in the
# optimised tree, and the threading tests also under ThreadSanitizer (both trees built with clang).
# Ends with one line of the wall and CPU (user+sys) minutes of each stage, summed over the trees;
# with KOLVI_STAGE_TIMES naming a file, the sums also take in and keep those of earlier runs there
# (CI sums its default and sanitizer runs so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KOLVI_JOBS:-$(nproc)}

declare -A stage_wall=() stage_cpu=()
# Lines "<stage> <wall seconds> <CPU seconds>" of earlier runs.
if [ -n "${KOLVI_STAGE_TIMES:-}" ] && [ -s "$KOLVI_STAGE_TIMES" ]; then
  while read -r name wall cpu; do
    stage_wall[$name]=$wall
    stage_cpu[$name]=$cpu
  done <"$KOLVI_STAGE_TIMES"
fi
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# Sets children_cpu to the CPU seconds of every finished child process of this shell so far
# (times runs in this shell, not in a command substitution, whose children are its own).
read_children_cpu() {
  times >"$times_file"
  children_cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")
}
# stage <name> <command...>: runs the command and adds its times to the stage's.
stage() {
  local name=$1 start cpu
  shift
  start=$(date +%s.%N)
  read_children_cpu
  cpu=$children_cpu
  "$@"
  read_children_cpu
  stage_wall[$name]=$(awk -v a="${stage_wall[$name]:-0}" -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print a + e - s }')
  stage_cpu[$name]=$(awk -v a="${stage_cpu[$name]:-0}" -v s="$cpu" -v e="$children_cpu" 'BEGIN { print a + e - s }')
}
# tree <dir> <label> <cmake arguments...>: configures, builds and tests one tree; KOLVI_TARGET and
# the label select what is built and run (no label: every test).
tree() {
  local dir=$1 label=$2
  shift 2
  stage configure env KOLVI_STEP=configure "$root/scripts/build.sh" "$dir" "$@"
  stage build env KOLVI_STEP=build "$root/scripts/build.sh" "$dir"
  stage test ctest --test-dir "$dir" --output-on-failure -j"$jobs" ${label:+-L "$label"}
}

"$root/scripts/install-deps.sh"
if [ "${KOLVI_SANITIZERS:-0}" = 1 ]; then
  # Every test runs once, under AddressSanitizer with UndefinedBehaviorSanitizer, in a tree that
  # also builds the player and the tools (the benchmarks compile in the default tree, which CI
  # builds first, so not here again); the threading tests run again under
  # ThreadSanitizer, in a tree that builds only what they link. Both trees compile with clang,
  # which compiles the same sanitized batches in about half the CPU time of gcc. The first tree
  # also builds the fuzz targets, on the libraries it compiles anyway (.ci/run then runs them).
  # Full paths, as the tree's cache holds them: another name would start its configuration anew.
  clang=(-DCMAKE_C_COMPILER="$(command -v clang)" -DCMAKE_CXX_COMPILER="$(command -v clang++)")
  KOLVI_BUILD_TYPE=Debug tree "$root/build-asan" "" "${clang[@]}" -DKOLVI_SANITIZE=address,undefined -DKOLVI_FUZZ=ON -DKOLVI_BENCHMARKS=OFF -DKOLVI_TEST_PER_CASE=OFF
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_concurrency_tests tree "$root/build-tsan" threads "${clang[@]}" -DKOLVI_SANITIZE=thread -DKOLVI_BENCHMARKS=OFF -DKOLVI_TEST_PER_CASE=OFF
else
  tree "$root/build" ""
fi
summary="stage times:"
for name in configure build test; do
  summary+=$(awk -v n="$name" -v w="${stage_wall[$name]}" -v c="${stage_cpu[$name]}" \
    'BEGIN { printf " %s %.1f min wall, %.1f min CPU;", n, w / 60, c / 60 }')
done
echo "${summary%;}"
if [ -n "${KOLVI_STAGE_TIMES:-}" ]; then
  for name in configure build test; do
    echo "$name ${stage_wall[$name]} ${stage_cpu[$name]}"
  done >"$KOLVI_STAGE_TIMES"
fi

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With KOLVI_SANITIZERS=1 (CI sets it)
# the tests run under AddressSanitizer with UndefinedBehaviorSanitizer instead of in the
# optimised tree, and the threading tests also under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KOLVI_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"
if [ "${KOLVI_SANITIZERS:-0}" = 1 ]; then
  # Every test runs once, under AddressSanitizer with UndefinedBehaviorSanitizer, in a tree that
  # also builds the player, the tools and the benchmarks; the threading tests run again under
  # ThreadSanitizer.
  KOLVI_BUILD_TYPE=Debug "$root/scripts/build.sh" "$root/build-asan" -DKOLVI_SANITIZE=address,undefined -DKOLVI_TEST_PER_CASE=OFF
  (cd "$root/build-asan" && ctest --output-on-failure -j"$jobs")
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_concurrency_tests "$root/scripts/build.sh" "$root/build-tsan" -DKOLVI_SANITIZE=thread -DKOLVI_BENCHMARKS=OFF -DKOLVI_TEST_PER_CASE=OFF
  (cd "$root/build-tsan" && ctest --output-on-failure -j"$jobs" -L threads)
else
  "$root/scripts/build.sh" "$root/build"
  (cd "$root/build" && ctest --output-on-failure -j"$jobs")
fi

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With KOLVI_SANITIZERS=1 (CI sets it)
# the tests of the modules with threads or parsers run under AddressSanitizer with
# UndefinedBehaviorSanitizer instead of in the optimised tree, and the threading tests also
# under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KOLVI_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"
if [ "${KOLVI_SANITIZERS:-0}" = 1 ]; then
  # The modules the sanitizer trees cover have their tests run there only; the optimised tree
  # (player, tools, benchmarks) builds and runs the tests of the others.
  "$root/scripts/build.sh" "$root/build" -DKOLVI_TESTS=UNSANITIZED
  (cd "$root/build" && ctest --output-on-failure -j"$jobs")
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_sanitize_tests "$root/scripts/build.sh" "$root/build-asan" -DKOLVI_SANITIZE=address,undefined -DKOLVI_BENCHMARKS=OFF -DKOLVI_TEST_PER_CASE=OFF
  (cd "$root/build-asan" && ctest --output-on-failure -j"$jobs" -L 'sanitize|threads')
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_concurrency_tests "$root/scripts/build.sh" "$root/build-tsan" -DKOLVI_SANITIZE=thread -DKOLVI_BENCHMARKS=OFF -DKOLVI_TEST_PER_CASE=OFF
  (cd "$root/build-tsan" && ctest --output-on-failure -j"$jobs" -L threads)
else
  "$root/scripts/build.sh" "$root/build" -DKOLVI_TESTS=ALL
  (cd "$root/build" && ctest --output-on-failure -j"$jobs")
fi

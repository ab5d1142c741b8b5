#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With KOLVI_SANITIZERS=1 (CI sets it)
# the modules with threads or parsers are also built and tested under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threading tests under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KOLVI_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
if [ "${KOLVI_SANITIZERS:-0}" = 1 ]; then
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_sanitize_tests "$root/scripts/build.sh" "$root/build-asan" -DKOLVI_SANITIZE=address,undefined -DKOLVI_BENCHMARKS=OFF
  (cd "$root/build-asan" && ctest --output-on-failure -j"$jobs" -L 'sanitize|threads')
  KOLVI_BUILD_TYPE=Debug KOLVI_TARGET=kolvi_concurrency_tests "$root/scripts/build.sh" "$root/build-tsan" -DKOLVI_SANITIZE=thread -DKOLVI_BENCHMARKS=OFF
  (cd "$root/build-tsan" && ctest --output-on-failure -j"$jobs" -L threads)
fi

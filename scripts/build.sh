#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [build-dir] [extra cmake arguments...]
# KOLVI_BUILD_TYPE picks the build type, KOLVI_TARGET a single target to build, KOLVI_JOBS the
# number of parallel compile jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${KOLVI_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$dir" --parallel "${KOLVI_JOBS:-$(nproc)}" ${KOLVI_TARGET:+--target $KOLVI_TARGET}

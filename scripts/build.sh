#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [build-dir] [extra cmake arguments...]
# KOLVI_BUILD_TYPE picks the build type, KOLVI_TARGET a single target to build, KOLVI_JOBS the
# number of parallel compile jobs (default: every processor). KOLVI_STEP=configure only configures,
# KOLVI_STEP=build only builds an already configured tree.
# When ccache is installed every compile goes through it. Its cache lives outside the clone
# (ccache's own default folder, or CCACHE_DIR), and paths are taken relative to the source root,
# so another clone or work tree of the project reuses what this one compiled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
step=${KOLVI_STEP:-all}
if [ "$step" != build ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${KOLVI_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@" >/dev/null
fi
if [ "$step" != configure ]; then
  cmake --build "$dir" --parallel "${KOLVI_JOBS:-$(nproc)}" ${KOLVI_TARGET:+--target $KOLVI_TARGET}
fi

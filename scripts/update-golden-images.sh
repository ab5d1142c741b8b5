#!/usr/bin/env bash
# Rewrites every golden image under Testing/Golden from the frames the rendering tests draw on this
# machine's Mesa. Usage: update-golden-images.sh [build-dir]. Every test that compares a frame with
# a golden has "Golden" in its name; with KOLVI_UPDATE_GOLDEN_IMAGES=1 it writes its frame as the
# golden instead of comparing. Review the changed PNGs before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
KOLVI_UPDATE_GOLDEN_IMAGES=1 ctest --test-dir "$dir" -R Golden --output-on-failure
git -C "$root" status --short -- Testing/Golden

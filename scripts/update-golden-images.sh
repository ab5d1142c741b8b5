#!/usr/bin/env bash
# Rewrites every golden image under Testing/Golden from the frames the rendering tests draw on this
# machine's Mesa, and records the checked-in table rounds again (their checks are drawn frames'
# CRCs). Usage: update-golden-images.sh [build-dir]. Every test that compares a frame with a golden
# has "Golden" in its name, every test of a checked-in round "CheckedInRound"; with
# KOLVI_UPDATE_GOLDEN_IMAGES=1 the first writes its frame as the golden instead of comparing, the
# second records its round again from its own replay. Review the changed PNGs before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
KOLVI_UPDATE_GOLDEN_IMAGES=1 ctest --test-dir "$dir" -R "Golden|CheckedInRound" --output-on-failure
git -C "$root" status --short -- Testing/Golden "*/Testing/Rounds"

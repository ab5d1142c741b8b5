#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player: on the demo bundle for 300 frames unless
# options are given (kolvi-player [-bundle <folder>] [-frames N] [-screen WxH@scale]). Builds only
# what the player needs (the program, the content tool and the demo bundle it writes), in the same
# tree as the tests, so a later ./scripts/run-tests.sh builds the rest on top of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
KOLVI_TARGET=kolvi-player "$root/scripts/build.sh" "$root/build"
if [ $# -eq 0 ]; then
  set -- -frames 300
fi
exec "$root/build/bin/kolvi-player" "$@"

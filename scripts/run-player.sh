#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on the hall's own bundle at 1440 x 810
# pixels against the demo servers on loopback: the scripted hall (test_peer.py --demo, the entry
# server on the built-in port 13025), the content server offering the hall's content the build
# wrote (content_peer.py on the built-in port 13026) and the hall's web service (web_peer.py
# --demo on 13027, where the entry reply points). All are started first and stopped when the
# player ends, whatever ends it. Options go to the player (kolvi-player [-frames N]
# [-screen WxH@scale] [-window | -headless] [-sandbox <folder>]); without -frames it runs until
# its window is closed, or 300 frames when no display is named. The run keeps its data and game
# log in HOME's sandbox unless -sandbox names another; runs side by side each name their own.
# With -bundle <folder> it runs that bundle alone, without the servers (as does
# KOLVI_PLAYER_PEERS=0 for the hall's bundle). Builds only what the player needs, in the same tree
# as the tests, so a later ./scripts/run-tests.sh builds the rest on top of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
KOLVI_TARGET=kolvi-player "$root/scripts/build.sh" "$root/build"
player="$root/build/bin/kolvi-player"

for argument in "$@"; do
  if [ "$argument" = "-bundle" ]; then
    exec "$player" "$@"
  fi
done

options=(-bundle "$root/build/HallBundle")
case " $* " in *" -screen "*) ;; *) options+=(-screen 1440x810@2) ;; esac
case " $* " in
  *" -frames "*) ;;
  *) if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then options+=(-frames 300); fi ;;
esac

if [ "${KOLVI_PLAYER_PEERS:-1}" = "0" ]; then
  exec "$player" "${options[@]}" "$@"
fi

work=$(mktemp -d)
peers=()
stop_peers() {
  # Closing their input ends the peers; any still running after that is stopped by its id.
  exec 3>&- || true
  for pid in "${peers[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_peers EXIT
trap 'exit 130' INT TERM

# The peers read their input from this pipe, which only this script holds open for writing.
mkfifo "$work/input"
exec 3<>"$work/input"
python3 "$root/Game/Platform/TestSupport/test_peer.py" --demo "$root/Game/Platform/Network/WireConstants.json" \
  <"$work/input" >"$work/hall.log" 2>&1 3>&- &
peers+=($!)
python3 "$root/Game/Core/Bundles/Testing/content_peer.py" --folder "$root/build/HallContent" --port 13026 \
  --lifetime 3600 <"$work/input" >"$work/content.log" 2>&1 3>&- &
peers+=($!)
python3 "$root/Game/Hall/Testing/web_peer.py" --demo --port 13027 --lifetime 3600 \
  <"$work/input" >"$work/web.log" 2>&1 3>&- &
peers+=($!)

# Each announces its port once it listens; a peer that cannot listen ends with its reason.
announced() {
  grep -q '^READY' "$work/hall.log" && grep -q '^port ' "$work/content.log" && grep -q '^port ' "$work/web.log"
}
for _ in $(seq 100); do
  if announced; then
    break
  fi
  for pid in "${peers[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run-player: a demo server did not start:" >&2
      cat "$work/hall.log" "$work/content.log" "$work/web.log" >&2
      exit 1
    fi
  done
  sleep 0.1
done
if ! announced; then
  echo "run-player: the demo servers did not announce their ports" >&2
  exit 1
fi

status=0
"$player" "${options[@]}" "$@" 3>&- || status=$?
exit "$status"

#!/usr/bin/env python3
"""The scripted direct game server of a single-game launch (standard library only).

Usage: direct_game_peer.py CONSTANTS.json SCRIPT.json

The game server a launch without the hall connects to: no handshake, the server's keep-alive
(the constants file's hall "direct_keepalive" main and sub) the only traffic, which the client
answers with the same pair. SCRIPT is {"direct": {...}} with the keys
  port          the port to listen on (0, the default, a free one)
  keepalives    keep-alives sent on each connection (default 3), each answer awaited
  interval_ms   the pause before each keep-alive (default 200)
  close_after   true: the server closes the connection after its keep-alives (the link is lost)
  time_limit    seconds the whole run may take (default 120)
It runs the platform's scripted peer (Game/Platform/TestSupport/test_peer.py) with one listener
named "direct", so what it prints is that peer's: "PORT direct <n>", "READY", then after stdin
closes the HEADER, CLOSED and MISMATCH lines and "END".
"""
import asyncio
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Platform", "TestSupport"))
import test_peer  # noqa: E402

MAX_KEEPALIVES = 10000
CONNECTIONS = 16


def direct_script(constants, plan):
    keepalive = constants["hall"]["direct_keepalive"]
    pair = {"main": keepalive["main_id"], "sub": keepalive["sub_id"]}
    count = int(plan.get("keepalives", 3))
    if not 0 <= count <= MAX_KEEPALIVES:
        raise SystemExit(f"keepalives must lie in 0..{MAX_KEEPALIVES}")
    steps = []
    for _ in range(count):
        steps += [{"delay_ms": int(plan.get("interval_ms", 200))}, {"send": [dict(pair)]},
                  {"expect_message": dict(pair, hex="")}]
    if plan.get("close_after"):
        steps.append({"close": True})
    return {"time_limit": plan.get("time_limit", 120),
            "listeners": {"direct": {"port": int(plan.get("port", 0)), "connections": [steps] * CONNECTIONS}}}


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        constants = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        plan = json.load(f).get("direct", {})
    asyncio.run(test_peer.Peer(test_peer.Wire(sys.argv[1]), direct_script(constants, plan)).main())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The operator's web server for the hall's web service tests (standard library only, loopback only).

Usage: web_peer.py SCRIPT [--log FILE], where SCRIPT is a JSON text (or @FILE, the script read from
that file: an argument is limited to 128 KiB) {"routes": [ROUTE, ...]} and each ROUTE is
{"path": "/hall/settings", "params": {"type": "texts", ...}, "body": "...", "status": 200} with an
optional "order": the parameter names in the order the request must send them, and an optional
"delay_ms": how long the reply waits (a reply that comes late, or a request still running when
the client sends another).
A request (GET or POST) is answered by the routes whose path equals the request's and whose
params equal the request's parameters (query string and form body together) exactly: the first
of them not yet used, else the last of them again. A request no route matches gets 404.
With --log, every request is appended to FILE as one JSON line {"method", "path", "params"}, the
parameters as [name, value] pairs in the order sent (query string, then form body).
Prints "port N" once listening on 127.0.0.1 and serves until its standard input closes or its
lifetime ends. Request lines of up to 1 MiB are read (pictures travel in query strings). Shares no
code with the client.
A route may give "params_include" instead of "params": it matches every request holding those
parameters with those values, whatever else it sends (a user id, a time). A route's "png":
[width, height, r, g, b] answers a picture of that size in one colour (image/png) instead of a body.
Usage: web_peer.py --demo [--port N] [--lifetime SECONDS] is the player's demo web service
(demo_routes below), on port N (default 0: a free one) for the lifetime (default 300 s).
"""
import http.server
import json
import struct
import socketserver
import sys
import threading
import time
import urllib.parse
import zlib

LIFETIME_SECONDS = 300
MAX_BODY = 1 << 20
MAX_REQUEST_LINE = 1 << 20
lock = threading.Lock()
used = set()
request_log = None


def png_bytes(width, height, rgb):
    """A picture of one colour, as a PNG file."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


# The player's demo web service: what the hall's main roads ask for (the notice board, the
# marquee, the coin shop's products, the prize shop's catalogue, records and exchange, the remote
# settings), each with a plausible answer; the pictures are its own, under its base address.
def demo_routes(base):
    def body(value):
        return json.dumps(value, ensure_ascii=False)
    notices = [{"id": str(n), "title": title, "content": content, "picture": f"{base}hall/pictures/notice{n}.png"}
               for n, title, content in ((1, "欢迎来到游戏大厅", "新用户注册即送金币，祝您游戏愉快！"),
                                         (2, "每日签到", "每天登录领取奖励，连续登录奖励更多。"),
                                         (3, "文明游戏", "请勿相信任何私下交易，谨防上当受骗。"))]
    marquee = [{"id": n, "title": "公告", "content": text, "link": "", "order": n}
               for n, text in ((1, "欢迎来到游戏大厅，祝您游戏愉快！"), (2, "充值优惠进行中，多充多送。"))]
    products = [{"id": str(n), "price": price, "amount": str(amount), "code": f"coins.{n}", "extra": "", "kind": "1"}
                for n, price, amount in ((1, "6", 60000), (2, "30", 300000), (3, "98", 1000000), (4, "328", 3500000))]
    prizes = [{"id": n, "name": name, "picture": f"{base}hall/pictures/prize{n}.png", "stock": 99,
               "cost": cost, "limit": 1}
              for n, name, cost in ((1, "水杯", 1200), (2, "雨伞", 3000), (3, "耳机", 12000))]
    records = [{"order": "20261230001", "prize": "水杯", "time": "2026-12-30 20:00", "done": True}]
    routes = [
        {"path": "/hall/notices", "params": {"kind": "board"}, "body": body({"notices": notices})},
        {"path": "/hall/notices", "params": {"kind": "marquee", "count": "all"}, "body": body({"notices": marquee})},
        {"path": "/hall/noticeboard.html", "params_include": {}, "body": body({"products": products})},
        {"path": "/hall/service", "params_include": {"action": "prize_list"}, "body": body({"prizes": prizes})},
        {"path": "/hall/service", "params_include": {"action": "prize_records"}, "body": body({"records": records})},
        {"path": "/hall/service", "params_include": {"action": "prize_exchange"},
         "body": body({"list": [{"points": "2300"}]})},
        {"path": "/hall/settings", "params_include": {}, "body": body({"items": []})},
    ]
    for n, rgb in ((1, (70, 130, 200)), (2, (90, 170, 90)), (3, (200, 120, 60))):
        routes.append({"path": f"/hall/pictures/notice{n}.png", "params_include": {}, "png": [120, 80, *rgb]})
        routes.append({"path": f"/hall/pictures/prize{n}.png", "params_include": {}, "png": [120, 80, *reversed(rgb)]})
    return routes


def route_matches(route, path, params, names):
    if route["path"] != path or route.get("order", names) != names:
        return False
    if "params_include" in route:
        return all(params.get(name) == value for name, value in route["params_include"].items())
    return route.get("params", {}) == params


def delay_reply(route):
    delay = min(int(route.get("delay_ms", 0)), 10000)
    if delay > 0:
        time.sleep(delay / 1000.0)


def log_request(method, path, pairs):
    if request_log is None:
        return
    line = json.dumps({"method": method, "path": path, "params": [list(pair) for pair in pairs]}, ensure_ascii=False)
    with lock, open(request_log, "a", encoding="utf-8") as log:
        log.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    routes = []

    def log_message(self, *args):
        pass

    def handle_one_request(self):
        # The standard handler stops at 65,536 bytes; this one reads lines up to MAX_REQUEST_LINE.
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.requestline = self.request_version = self.command = ""
                self.send_error(414)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(501)
                return
            method()
            self.wfile.flush()
        except TimeoutError:
            self.close_connection = True

    def reply(self, status, body, kind="application/json; charset=utf-8"):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def answer(self):
        url = urllib.parse.urlsplit(self.path)
        pairs = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length:
            body = self.rfile.read(min(length, MAX_BODY)).decode("utf-8", "replace")
            pairs += urllib.parse.parse_qsl(body, keep_blank_values=True)
        log_request(self.command, url.path, pairs)
        params = dict(pairs)
        names = [name for name, _ in pairs]
        matching = [index for index, route in enumerate(self.routes) if route_matches(route, url.path, params, names)]
        if not matching:
            self.reply(404, "no route for " + url.path + " " + json.dumps(params))
            return
        with lock:
            fresh = [index for index in matching if index not in used]
            chosen = fresh[0] if fresh else matching[-1]
            used.add(chosen)
        route = self.routes[chosen]
        delay_reply(route)
        if "png" in route:
            width, height, *rgb = route["png"]
            self.reply(route.get("status", 200), png_bytes(width, height, rgb), "image/png")
            return
        self.reply(route.get("status", 200), route.get("body", ""))

    do_GET = answer
    do_POST = answer


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def read_script(argument):
    if argument.startswith("@"):
        with open(argument[1:], encoding="utf-8") as script:
            return script.read()
    return argument


def option(name, default):
    if name not in sys.argv[2:]:
        return default
    index = sys.argv.index(name)
    if index + 1 >= len(sys.argv):
        raise SystemExit(f"web peer: {name} needs a value")
    return sys.argv[index + 1]


def main():
    global request_log
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    request_log = option("--log", None)
    demo = sys.argv[1] == "--demo"
    if demo:
        port = int(option("--port", "0"))
        lifetime = float(option("--lifetime", str(LIFETIME_SECONDS)))
    else:
        Handler.routes = json.loads(read_script(sys.argv[1]))["routes"]
        port, lifetime = 0, LIFETIME_SECONDS
    server = Server(("127.0.0.1", port), Handler)
    if demo:
        Handler.routes = demo_routes("http://127.0.0.1:%d/" % server.server_address[1])
    print("port %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    done = threading.Event()

    def wait_for_input_end():
        sys.stdin.read()
        done.set()

    threading.Thread(target=wait_for_input_end, daemon=True).start()
    done.wait(lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()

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
"""
import http.server
import json
import socketserver
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 300
MAX_BODY = 1 << 20
MAX_REQUEST_LINE = 1 << 20
lock = threading.Lock()
used = set()
request_log = None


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

    def reply(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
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
        matching = [index for index, route in enumerate(self.routes)
                    if route["path"] == url.path and route.get("params", {}) == params
                    and route.get("order", names) == names]
        if not matching:
            self.reply(404, "no route for " + url.path + " " + json.dumps(params))
            return
        with lock:
            fresh = [index for index in matching if index not in used]
            chosen = fresh[0] if fresh else matching[-1]
            used.add(chosen)
        route = self.routes[chosen]
        delay_reply(route)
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


def main():
    global request_log
    if "--log" in sys.argv[2:]:
        request_log = sys.argv[sys.argv.index("--log") + 1]
    Handler.routes = json.loads(read_script(sys.argv[1]))["routes"]
    server = Server(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    done = threading.Event()

    def wait_for_input_end():
        sys.stdin.read()
        done.set()

    threading.Thread(target=wait_for_input_end, daemon=True).start()
    done.wait(LIFETIME_SECONDS)
    server.shutdown()


if __name__ == "__main__":
    main()

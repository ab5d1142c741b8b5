#!/usr/bin/env python3
"""The content server of the download and version tests, on loopback only.

Usage: content_peer.py SCRIPT. SCRIPT is a JSON file: {"paths": {PATH: ROUTE}}. A route serves
"text" (a UTF-8 text) or "size" bytes of the pattern (i * 7 + 3) % 256, and may carry "faults",
a list used one per request to the path, in order (a request past the list is served plainly):
  {"status": N}        answer N with a short body
  {"cut_after": K}     announce the whole length, send K bytes of the range, then close
  {"ignore_range": 1}  answer 200 with the whole body whatever Range asks
  {"trickle": MS}      send the body in 100-byte pieces MS milliseconds apart
  {"close": 1}         close the connection without answering
  {"hold": 1}          wait for GET /release before answering
Prints "port N" first and serves until standard input closes. GET /log answers the requests
(method, path, Range, body length) as JSON; nothing else is shared with the client.

A script may also give "folder": every path without a route is then the file of that path below
the folder (never outside it; anything else answers 404), with Range honoured; "port": the port
to listen on (0, the default, is a free one); "lifetime": seconds it serves at most (default 120).
Usage: content_peer.py --folder FOLDER --port N [--lifetime S] is the same without a script file,
for the player's demo (the hall's content written by the build, on the built-in port 13026).
"""
import argparse
import http.server
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 120
records = []
counts = {}
lock = threading.Lock()
released = threading.Event()


def pattern(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


def folder_file(folder, path):
    """The bytes of the file of the request path below the folder; None when there is none."""
    root = os.path.realpath(folder)
    target = os.path.realpath(os.path.join(root, urllib.parse.unquote(path).lstrip("/")))
    if not target.startswith(root + os.sep) or not os.path.isfile(target):
        return None
    with open(target, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    routes = {}
    folder = None

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?")[0]
        if path == "/log":
            with lock:
                data = json.dumps(records).encode()
            self.answer(200, data, [("Content-Type", "application/json")])
            return
        if path == "/release":
            released.set()
            self.answer(200, b"released")
            return
        with lock:
            records.append({"method": self.command, "path": path,
                            "range": self.headers.get("Range"), "body_length": len(body)})
            index = counts.get(path, 0)
            counts[path] = index + 1
        route = self.routes.get(path)
        served = folder_file(self.folder, path) if route is None and self.folder else None
        if route is None and served is None:
            self.answer(404, b"no such file")
            return
        route = route or {}
        faults = route.get("faults", [])
        fault = faults[index] if index < len(faults) else {}
        content = served if served is not None else (
            route["text"].encode() if "text" in route else pattern(route["size"]))
        if "status" in fault:
            self.answer(fault["status"], b"fault")
            return
        if fault.get("close"):
            self.close_connection = True
            return
        if fault.get("hold"):
            released.wait(LIFETIME_SECONDS)
        start = 0
        asked = self.headers.get("Range")
        if asked and not fault.get("ignore_range") and asked.startswith("bytes=") and asked.endswith("-"):
            start = int(asked[6:-1])
        part = content[start:]
        self.send_response(206 if start else 200)
        self.send_header("Content-Length", str(len(part)))
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(content) - 1, len(content)))
        self.end_headers()
        if "cut_after" in fault:
            self.wfile.write(part[:max(0, fault["cut_after"] - start)])
            self.wfile.flush()
            self.close_connection = True
            return
        if "trickle" in fault:
            for offset in range(0, len(part), 100):
                self.wfile.write(part[offset:offset + 100])
                self.wfile.flush()
                time.sleep(fault["trickle"] / 1000.0)
            return
        self.wfile.write(part)

    do_GET = do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that hangs up after the head (the length request) is expected.
        pass


def read_settings(arguments):
    """The script's settings, from its file or from the folder options."""
    if arguments and arguments[0] == "--folder":
        options = argparse.ArgumentParser(prog="content_peer.py")
        options.add_argument("--folder", required=True)
        options.add_argument("--port", type=int, default=0)
        options.add_argument("--lifetime", type=float, default=LIFETIME_SECONDS)
        parsed = options.parse_args(arguments)
        return {"paths": {}, "folder": parsed.folder, "port": parsed.port, "lifetime": parsed.lifetime}
    with open(arguments[0]) as script:
        return json.load(script)


def main():
    settings = read_settings(sys.argv[1:])
    Handler.routes = settings.get("paths", {})
    Handler.folder = settings.get("folder")
    server = Server(("127.0.0.1", settings.get("port", 0)), Handler)
    print("port %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    deadline = threading.Timer(settings.get("lifetime", LIFETIME_SECONDS), server.shutdown)
    deadline.daemon = True
    deadline.start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()

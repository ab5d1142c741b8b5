#!/usr/bin/env python3
"""A scripted HTTP peer for the transfer tests, on loopback only.

Binds 127.0.0.1 on a free port, prints "port N" on its first line and serves until its standard
input closes or its lifetime ends. Every request is recorded; GET /log answers the records as
JSON. With --tls CERT KEY it speaks HTTPS with that certificate.
"""
import base64
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 300
MAX_BODY = 256 << 20
records = []
records_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        names = {name.lower() for name, _ in headers}
        for name, value in headers:
            self.send_header(name, value)
        if "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(min(length, MAX_BODY)) if length else b""
        if url.path != "/log":
            with records_lock:
                records.append({"method": self.command, "path": self.path,
                                "headers": {k: v for k, v in self.headers.items()},
                                "body_length": len(body)})
        route = getattr(self, "route_" + url.path.strip("/").split("/")[0], None)
        if route is None:
            self.reply(404, b"no such page")
            return
        route(url, query, body)

    do_GET = do_POST = do_PUT = do_HEAD = handle_any

    def route_log(self, url, query, body):
        with records_lock:
            data = json.dumps(records).encode()
        self.reply(200, data, [("Content-Type", "application/json")])

    def route_text(self, url, query, body):
        self.reply(200, query.get("body", "hello world").encode(), [("Content-Type", "text/plain")])

    def route_status(self, url, query, body):
        code = int(url.path.split("/")[2])
        self.reply(code, query.get("body", "status body").encode())

    def reply_sized(self, status, text, query, headers):
        # The text, or with size=N a body of N bytes sent in pieces (the client may stop early).
        if "size" not in query:
            self.reply(status, text, headers)
            return
        size = int(query["size"])
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"m" * 65536
        sent = 0
        try:
            while sent < size:
                part = min(len(block), size - sent)
                self.wfile.write(block[:part])
                sent += part
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def route_redirect(self, url, query, body):
        target = self.path if "loop" in query else query.get("to", "/text")
        self.reply_sized(int(query.get("code", "302")), b"moved", query, [("Location", target)])

    def route_auth(self, url, query, body):
        expected = "Basic " + base64.b64encode(b"user:secret").decode()
        if self.headers.get("Authorization") == expected:
            self.reply(200, b"welcome")
        else:
            self.reply_sized(401, b"who are you", query, [("WWW-Authenticate", 'Basic realm="kolvi"')])

    def route_echo(self, url, query, body):
        self.reply(200, self.command.encode() + b":" + body)

    def route_cases(self, url, query, body):
        self.reply(200, b"ok", [("X-Case", "one"), ("x-case", "two")])

    def route_short(self, url, query, body):
        self.send_response(200)
        self.send_header("Content-Length", "100")
        self.end_headers()
        self.wfile.write(b"0123456789")
        self.wfile.flush()
        self.close_connection = True

    def route_silent(self, url, query, body):
        # Headers, then nothing for a while.
        self.send_response(200)
        self.send_header("Content-Length", "10")
        self.end_headers()
        self.wfile.flush()
        time.sleep(float(query.get("seconds", "5")))
        self.close_connection = True

    def route_stream(self, url, query, body):
        # size bytes in chunks of chunk bytes, pause seconds apart.
        size = int(query.get("size", "1048576"))
        chunk = int(query.get("chunk", "65536"))
        pause = float(query.get("pause", "0"))
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        block = bytes(range(256)) * (chunk // 256 + 1)
        try:
            while sent < size:
                part = min(chunk, size - sent)
                self.wfile.write(block[:part])
                self.wfile.flush()
                sent += part
                if pause:
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def route_file(self, url, query, body):
        # A file the test wrote, in chunks of chunk bytes, pause seconds apart.
        with open(query["path"], "rb") as served:
            data = served.read()
        chunk = max(1, int(query.get("chunk", "65536")))
        pause = float(query.get("pause", "0"))
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            for start in range(0, len(data), chunk):
                self.wfile.write(data[start:start + chunk])
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def route_garbage(self, url, query, body):
        # Bytes that are no HTTP answer, then the connection closes: no status line at all
        # (kind=binary) or a status line without a status code (kind=status).
        answers = {"binary": b"\x00\x01\xfe\xffKOLVI\r\n\r\n\x7f\x80",
                   "status": b"HTTP/1.1 fine thanks\r\nContent-Length: 5\r\n\r\nhello"}
        self.wfile.write(answers[query.get("kind", "binary")])
        self.wfile.flush()
        self.close_connection = True

    def route_late(self, url, query, body):
        # Nothing for a while, then the whole answer at once.
        time.sleep(float(query.get("seconds", "1.5")))
        self.reply(200, b"late answer")

    def route_block(self, url, query, body):
        # The head and the first byte at once, the rest after a while: holds a transfer open.
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"a")
        self.wfile.flush()
        time.sleep(float(query.get("seconds", "1")))
        self.wfile.write(b"b")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 128


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port", server.server_address[1], flush=True)
    deadline = threading.Timer(LIFETIME_SECONDS, server.shutdown)
    deadline.daemon = True
    deadline.start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()

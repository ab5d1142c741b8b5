#!/usr/bin/env python3
"""A fake WeChat Pay unified-order endpoint for the payment tests, on loopback only.

Binds 127.0.0.1 on a free port and prints "port N" on its first line. Arguments: the merchant's
API key and the answer mode: "text" (the prepay id as plain text), "cdata" (as a CDATA section),
"noprepay" (a refusal without one), "error500" or "close" (the connection closed unanswered).
Every POST to /pay/unifiedorder has its MD5 sign checked with its own signer; GET /log answers
the requests as JSON (parameters and whether the sign matched). Serves until its standard input
closes or its lifetime ends.
"""
import hashlib
import http.server
import json
import socketserver
import sys
import threading
import xml.etree.ElementTree as ElementTree

LIFETIME_SECONDS = 120
PREPAY_ID = "wx20161109100000abcdef"
api_key = sys.argv[1]
mode = sys.argv[2]
records = []
records_lock = threading.Lock()


def wechat_sign(parameters):
    text = "".join(f"{name}={value}&" for name, value in sorted(parameters.items())
                   if value and name not in ("sign", "key"))
    return hashlib.md5((text + "key=" + api_key).encode("utf-8")).hexdigest().upper()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with records_lock:
            body = json.dumps(records).encode("utf-8")
        self.reply(200, body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(min(length, 1 << 20))
        root = ElementTree.fromstring(body.decode("utf-8"))
        parameters = {child.tag: (child.text or "") for child in root}
        sign = parameters.pop("sign", "")
        record = {"path": self.path, "content_type": self.headers.get("Content-Type", ""),
                  "parameters": parameters, "sign_ok": sign == wechat_sign(parameters),
                  "elements": [child.tag for child in root]}
        with records_lock:
            records.append(record)
        if mode == "close":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if mode == "error500":
            self.reply(500, b"<xml><return_code>FAIL</return_code></xml>")
            return
        if not record["sign_ok"] or mode == "noprepay":
            self.reply(200, b"<xml><return_code><![CDATA[FAIL]]></return_code>"
                            b"<return_msg><![CDATA[SIGNERROR]]></return_msg></xml>")
            return
        prepay = f"<![CDATA[{PREPAY_ID}]]>" if mode == "cdata" else PREPAY_ID
        self.reply(200, ("<xml><return_code><![CDATA[SUCCESS]]></return_code>"
                         f"<prepay_id>{prepay}</prepay_id></xml>").encode("utf-8"))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(f"port {server.server_address[1]}", flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    watcher = threading.Thread(target=lambda: sys.stdin.read(), daemon=True)
    watcher.start()
    watcher.join(LIFETIME_SECONDS)
    server.shutdown()


if __name__ == "__main__":
    main()

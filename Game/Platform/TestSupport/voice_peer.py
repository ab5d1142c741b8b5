#!/usr/bin/env python3
"""The game's voice web service for the voice tests (standard library only, loopback only).

Prints "port N" once listening on 127.0.0.1 and serves until killed or its lifetime ends. POST
/voice with a form body: action=upload (userId, voice: Base64 of a ZLIB stream of 16-bit
little-endian mono samples) stores the message as number 77 and answers its number with what it
found in the samples kept for GET /log; action=download (voiceId) answers the stored message, or a failure text
for an unknown number. GET /log answers the actions received and what each upload held. Shares no code with the client.
"""
import base64
import http.server
import json
import socketserver
import struct
import sys
import threading
import urllib.parse
import zlib

LIFETIME_SECONDS = 120
MESSAGE_NUMBER = "77"
stored = {}
actions = []
uploads = []
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body):
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with lock:
            self.reply(json.dumps({"actions": actions, "uploads": uploads}))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        form = urllib.parse.parse_qs(self.rfile.read(min(length, 1 << 24)).decode("ascii"), keep_blank_values=True)
        action = form.get("action", [""])[0]
        with lock:
            actions.append(action)
        if action == "upload":
            try:
                payload = zlib.decompress(base64.b64decode(form["voice"][0], validate=True))
            except Exception as error:  # a broken upload is answered, not fatal
                self.reply("upload failed: error " + str(error))
                return
            count = len(payload) // 2
            samples = struct.unpack("<%dh" % count, payload[: 2 * count])
            with lock:
                stored[MESSAGE_NUMBER] = form["voice"][0]
                uploads.append({"userId": form["userId"][0], "samples": count, "odd": len(payload) % 2,
                                "peak": max(samples, default=0), "trough": min(samples, default=0)})
            self.reply(json.dumps({"data": [{"voiceId": MESSAGE_NUMBER, "userId": form["userId"][0]}]}))
        elif action == "download":
            with lock:
                voice = stored.get(form.get("voiceId", [""])[0])
            if voice is None:
                self.reply("no such message: error")
            else:
                self.reply(json.dumps({"data": [{"voiceId": form["voiceId"][0], "voice": voice}]}))
        else:
            self.reply("unknown action: error")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    timer = threading.Timer(LIFETIME_SECONDS, server.shutdown)
    timer.daemon = True
    timer.start()
    threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()

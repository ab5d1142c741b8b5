#!/usr/bin/env python3
"""Asks an X window to close as a window manager's close button does: a WM_PROTOCOLS client
message carrying WM_DELETE_WINDOW, sent to the window's owner over the display's local socket
(the display DISPLAY names, without authorisation, as the tests' virtual display accepts).

    x11_close_window.py <window id>
"""
import os
import socket
import struct
import sys


def read_exactly(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            raise ConnectionError("the display closed the connection")
        data += chunk
    return data


def intern_atom(connection, name):
    encoded = name.encode()
    padding = (4 - len(encoded) % 4) % 4
    connection.sendall(struct.pack("<BBHH2x", 16, 0, 2 + (len(encoded) + padding) // 4, len(encoded)) +
                       encoded + b"\0" * padding)
    reply = read_exactly(connection, 32)
    if reply[0] != 1:
        raise RuntimeError("InternAtom failed for " + name)
    return struct.unpack_from("<I", reply, 8)[0]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    window = int(sys.argv[1], 0)
    display = os.environ.get("DISPLAY", "")
    if not display.startswith(":"):
        print("DISPLAY names no local display", file=sys.stderr)
        return 1
    number = display[1:].split(".")[0]
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(30)
    connection.connect("/tmp/.X11-unix/X" + number)
    connection.sendall(struct.pack("<cxHHHH2x", b"l", 11, 0, 0, 0))
    header = read_exactly(connection, 8)
    read_exactly(connection, struct.unpack_from("<H", header, 6)[0] * 4)
    if header[0] != 1:
        print("the display refused the connection", file=sys.stderr)
        return 1
    protocols = intern_atom(connection, "WM_PROTOCOLS")
    delete = intern_atom(connection, "WM_DELETE_WINDOW")
    event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
    # SendEvent with no event mask: to the client that made the window.
    connection.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
    # GetInputFocus answers only after the display has handled what came before it.
    connection.sendall(struct.pack("<BxH", 43, 1))
    while True:
        reply = read_exactly(connection, 32)
        if reply[0] == 0:
            print("the display reported error %d" % reply[1], file=sys.stderr)
            return 1
        if reply[0] == 1:
            return 0


if __name__ == "__main__":
    sys.exit(main())

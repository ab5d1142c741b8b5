#!/usr/bin/env python3
"""Scripted game server for the network client's tests (standard library only).

Usage: test_peer.py CONSTANTS.json SCRIPT.json

Listens on an ephemeral loopback port and prints "PORT <n>" once ready. Each accepted connection
follows the script's steps; every header received is recorded. When stdin closes (or the script's
time limit passes) it waits up to 2 s while a step still expects a message, then reads on until nothing has arrived for 50 ms (what the client sent just
before is still read, and its close seen), then prints one "HEADER <connection> <fields...>" line per header received, in
order (with the payload in hexadecimal, "-" for none), then one "CLOSED <connection>" line per
connection that the client ended (its end of the stream arrived), then one "MISMATCH <text>" line
per failed record check, then "END", and exits. It reads the header layout from the wire constants file and
shares no code with the client.

With the key "listeners" it is the hall's three servers instead: one listener per named entry
(for example "entry", "hall", "room"), each with its own "connections"; it prints
"PORT <name> <n>" for each, then "READY", and each HEADER and CLOSED line ends with the listener's
name.

With "never_accept" nothing gets through the handshake, so the peer watches the host's socket
table instead for requests to its port that wait for an answer (other than its own fillers), and
before "END" prints one "ATTEMPT <n> <client port> <open|closed>" line per request, in the order
first seen; closed means the request's socket went away before the peer ended.

Usage: test_peer.py --demo CONSTANTS.json is the player's demo hall instead (demo_script below): the
entry server on the built-in entry port of the constants file, the hall and room servers on free
ports, serving for an hour or until stdin closes. A script {"demo": {"entry_port": n}} is the same demo
with the entry server on that port (0: a free one), as the player's tests run it; "web_base" names
the web service's base address the entry reply hands out (default: web_peer.py --demo's). Once the
guest is seated, the room server plays the rounds of the game the room login named, when that game
has a round file (DEMO_ROUND_FILES; format under "Demo rounds" below). With "pace": {"main", "sub"}
the rounds follow the client's clock instead of the peer's: each message of that main and sub on
the room connection carries the client's clock as an i64 of microseconds (it is neither recorded
nor answered), and a round's {"delay_ms": n} ends once that clock has gone n ms past where the
round's previous delay ended (the first one counts from the clock when it starts). A test whose
frames are a fixed time step thus sees the round's messages on the same frames however fast the
machine runs it. With "rounds": {game id: path} the demo plays those round files instead of the
games' own (a test's variant of a round).

Script keys:
  listen        "accept" (default) or "never_accept": the backlog is filled and nothing is accepted
  time_limit    seconds the whole run may take (default 30)
  connections   list of step lists, one per connection accepted in turn (later ones get no steps)
  listeners     {name: {"connections": [...], "port": n, "rules": [...]}} (see above); "port" is the
                port to listen on (0, the default, a free one)
  rules         reply rules of the single listener (a listener's own under "listeners")
Reply rules, for every connection of their listener while it is open, beside its steps:
  {"on": {"main", "sub", "hex"?, "length"?}, "send": [message...], "times": n}
      each message of that main and sub (and, with "hex", of that payload, "??" any byte; with
      "length", of that many payload bytes) that
      arrives is answered with the messages (as a send step's), at most n times in all (default 1,
      at most 100000); the first rule that matches and has answers left answers. An answer's
      fields may hold ["request", offset, length]: those bytes of the answered message's payload
      (zero-filled past its end), as a server echoes what it was asked. A rule with "tag": t marks
      the connection it answered with t; one with "then": {t: steps} runs, after its answer, the
      steps of the connection's mark (once a connection) beside the connection's own
Steps:
  {"send": [message...], "split": [offsets...], "gap_ms": n}
      message: {"main", "sub", "param", "tag", "payload_hex"} (missing numbers are 0) or
      {"raw_hex": "..."} for bytes sent as they stand; the messages are joined into one stream,
      cut at the byte offsets, and each piece is written on its own, gap_ms apart. Instead of
      "payload_hex" a message may give "fields": a list of [kind, ...] packed in order:
      ["u8"|"i8"|"i16"|"u16"|"i32"|"i64"|"f32", value], ["text", length, text] (code page 936, zero-filled),
      ["zeros", length], ["port", listener] (the listener's port as an i32), ["repeat", n, [fields]]
  {"expect_message": {"main", "sub", "hex"}, "within_ms": n?}
      wait for the next message of that main and sub on this connection (others are skipped) and
      compare its payload with "hex", where "??" matches any byte; a difference is a MISMATCH.
      With "within_ms" the wait ends after n ms (0 to 600000) and the steps go on without it, as a
      server starts a table's round at a request the client sends in some rooms and not in others
  {"random_messages": {"count", "seed", "max_payload", "main"}}
      count messages (sub = index, payload byte j = (index + j) & 0xFF, payload length random up to
      max_payload), joined and written in pieces of random length
  {"relay": {"main", "sub"}}
      wait for the next message of that main and sub on this connection (others are skipped) and
      send it unchanged to every other connection of the same listener, as a room passes a
      player's notice on to the others at the table
  {"flood": {"count", "main", "payload"}}
      count messages (sub = index, payload of "payload" bytes, each byte index & 0xFF), each
      written on its own as soon as the client's socket takes it
  {"expect": n}      wait until n headers in all have arrived on this connection
  {"echo": n}        send back each of the next n messages as it arrives
  {"delay_ms": n}
  {"until_paced": true}  in a paced demo, wait for the client's first clock (the round's timeline
                     does not move); without "pace" nothing
  {"close": true}    close this connection

Game servers (every table game's peer): the script's "catalogues" lists record catalogue files
(a game's Testing/records.json: {"records": {name: {"size": n, "fields": [[field, kind, count?]...]}}},
kind one of u8, i8, i16, u16, i32, i64, f32 or another record's name; each record's size is
checked against its fields when the peer starts). Record values are objects of field values
(absent fields and array entries are 0; a nested record is an object; an array of u8 may be
given a text, its code page 936 bytes zero-filled, as a name); a value may be
["from", name, field], a field of a record captured before. The game ids come from the wire
constants file's "games" section.
  {"status": n}                                   the table's game status (one byte)
  {"scene": {"record", "values"}}                 the table scene
  {"send_record": {"sub", "main"?, "param"?, "record", "values" | "list": [values...], "ledger"?}}
      one record, or a list of them in one message (main defaults to the game's, the header's
      "param" to 0: an i32, as the room's sit notice 102/2 carries its 50); a "ledger" step as a
      rule answer's changes a balance before the record is packed
  {"expect_record": {"sub", "main"?, "record", "values"?, "hex"?, "capture"?}}
      wait for the next message of that main and sub (others are skipped): its length must be the
      record's, the given values its fields (and "hex" its bytes, "??" any byte), else a MISMATCH;
      "capture" keeps the record under that name
  {"repeat": n, "steps": [...]}                   the steps n times (n at most 100000)
  {"every_ms": ms, "count": n, "steps": [...]}    the steps n times, ms apart

Demo rounds (a game's Testing/demo_round.json): {"catalogue": path (beside the file), "start": [steps],
"round": [steps], "rules": [rule...]}: the start's steps once, then the round's in a loop (at most
100000 times), over the file's own catalogue; the rules answer the game's requests on that
connection only (main defaults to the game's), an answer {"sub", "record", "values"? | "list"?} being one
record (or a list of them in one message), or with "echo": true the request's own bytes cut or zero-filled to the record's size. With
"request_record" the request is read as that record, and a value ["from", "request", field] takes
the request's field, ["pick", [values], ["from", "request", field]] the entry the field indexes
(itself resolved; 0 outside the list), ["times", n, value] the value n times, ["head", n, list] the list's
first n entries. A rule with "every": n answers only each nth message it matches (the others go
unanswered); an answer's message with "every_answer": n goes only with each nth answer of its
rule. The file's "ledger": [amounts] gives every chair an int64 balance: an answer's "ledger":
{"chair": value, "add" | "take": value} adds the value to the chair's balance or takes it off
before the answer is packed, and ["from", "ledger", chair] reads a
balance (in rule answers and round steps alike); ["from", "seat", "Table" | "Chair"] is where the
guest sat down, ["from", "seat", "User"] who (the seat rule's "seat_user"). Every
record the file names is packed when the demo starts: one that does not fit its catalogue stops
the peer with its reason.
"""
import asyncio
import json
import os
import random
import socket
import struct
import sys


def listening_socket(port):
    """A loopback listener whose connections send segments of an Ethernet path's size, as a real
    server's do. Loopback's 64 KiB segments are larger than the client's small receive buffer; once
    that buffer has filled, the kernel then reopens the window only through zero-window probes,
    which back off to many seconds, and a stream stalls."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 1460)
    sock.bind(("127.0.0.1", port))
    return sock


class Wire:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            constants = json.load(f)
        header = constants["header"]
        if header["byte_order"] != "little" or header["field_bytes"] != 4:
            raise SystemExit("test peer: unsupported header layout")
        self.games = constants["games"]
        self.fields = len(header["fields"])
        self.header_size = header["size"]
        if self.header_size != 4 * self.fields:
            raise SystemExit("test peer: header size disagrees with its fields")
        self.format = "<" + "i" * self.fields

    def frame(self, main=0, sub=0, param=0, tag=0, payload=b""):
        return struct.pack(self.format, self.header_size + len(payload), main, sub, param, tag) + payload


SCALARS = {"u8": "<B", "i8": "<b", "i16": "<h", "u16": "<H", "i32": "<i", "i64": "<q", "f32": "<f"}
REPEAT_LIMIT = 100000
WAIT_LIMIT_MS = 600000


def header_param(message):
    """A record message's header parameter; one that is no i32 stops the peer with its reason."""
    param = message.get("param", 0)
    if not isinstance(param, int) or isinstance(param, bool) or not -2**31 <= param < 2**31:
        raise SystemExit(f"test peer: a header parameter of {param!r} is no i32")
    return param


def wait_limit_s(step):
    """A bounded wait's length in seconds; one beyond the limit stops the peer with its reason."""
    limit = step["within_ms"]
    if not isinstance(limit, int) or not 0 <= limit <= WAIT_LIMIT_MS:
        raise SystemExit(f"test peer: a wait of {limit!r} ms is beyond 0 to {WAIT_LIMIT_MS}")
    return limit / 1000


class Catalogue:
    """Record layouts by name, read from the games' catalogue files."""

    def __init__(self, paths):
        self.records = {}
        for path in paths:
            with open(path, encoding="utf-8") as f:
                self.records.update(json.load(f)["records"])
        for name, record in self.records.items():
            if self.size(name) != record["size"]:
                raise SystemExit(f"test peer: record {name} is {self.size(name)} bytes by its fields, not {record['size']}")

    def kind_size(self, kind):
        return struct.calcsize(SCALARS[kind]) if kind in SCALARS else self.size(kind)

    def size(self, name):
        if name not in self.records:
            raise SystemExit(f"test peer: unknown record {name!r}")
        return sum(self.kind_size(f[1]) * (f[2] if len(f) > 2 else 1) for f in self.records[name]["fields"])

    def pack(self, name, values, captures):
        values = values or {}
        out = b""
        for field in self.records[name]["fields"]:
            fname, kind, count = field[0], field[1], field[2] if len(field) > 2 else None
            value = resolve(values.get(fname), captures)
            if isinstance(value, str) and count is not None and kind == "u8":
                value = value.encode("gbk")
            items = [value] if count is None else list(value or [])
            if count is not None and len(items) > count:
                raise SystemExit(f"test peer: {name}.{fname} holds more than {count} entries")
            items += [None] * ((count or 1) - len(items))
            for item in items:
                item = resolve(item, captures)
                if kind in SCALARS:
                    out += struct.pack(SCALARS[kind], item if item is not None else 0)
                else:
                    out += self.pack(kind, item, captures)
        return out

    def unpack(self, name, data):
        values, at = {}, 0
        for field in self.records[name]["fields"]:
            fname, kind, count = field[0], field[1], field[2] if len(field) > 2 else None
            size = self.kind_size(kind)
            items = []
            for _ in range(count or 1):
                piece = data[at:at + size]
                items.append(struct.unpack(SCALARS[kind], piece)[0] if kind in SCALARS else self.unpack(kind, piece))
                at += size
            values[fname] = items if count is not None else items[0]
        return values


def resolve(value, captures):
    if isinstance(value, list) and len(value) == 3 and value[0] == "from":
        source, key = captures[value[1]], resolve(value[2], captures)
        # A chair the ledger never named holds 0.
        return source.get(key, 0) if value[1] == "ledger" else source[key]
    if isinstance(value, list) and len(value) == 3 and value[0] == "times":
        return value[1] * resolve(value[2], captures)
    if isinstance(value, list) and len(value) == 3 and value[0] == "head":
        return list(resolve(value[2], captures) or [])[:value[1]]
    if isinstance(value, list) and len(value) == 3 and value[0] == "pick":
        index = resolve(value[2], captures)
        # The entry picked may itself be a value to resolve (an area's amount, say).
        return resolve(value[1][index], captures) if isinstance(index, int) and 0 <= index < len(value[1]) else 0
    return value


def differences(expected, actual, path=""):
    """The fields of `expected` that `actual` does not hold (floats compared as float32)."""
    found = []
    if isinstance(expected, dict):
        for key, value in expected.items():
            found += differences(value, actual.get(key) if isinstance(actual, dict) else None, f"{path}.{key}")
    elif isinstance(expected, list):
        for index, value in enumerate(expected):
            item = actual[index] if isinstance(actual, list) and index < len(actual) else None
            found += differences(value, item, f"{path}[{index}]")
    elif isinstance(expected, float) or isinstance(actual, float):
        if actual is None or struct.pack("<f", expected) != struct.pack("<f", actual):
            found.append(f"{path}={actual!r} (want {expected!r})")
    elif expected != actual:
        found.append(f"{path}={actual!r} (want {expected!r})")
    return found


def pack_fields(fields, ports, request=b""):
    out = b""
    for field in fields:
        kind = field[0]
        if kind in SCALARS:
            out += struct.pack(SCALARS[kind], field[1])
        elif kind == "text":
            data = field[2].encode("gbk")
            if len(data) > field[1]:
                raise SystemExit(f"test peer: text longer than its field: {field[2]!r}")
            out += data + bytes(field[1] - len(data))
        elif kind == "zeros":
            out += bytes(field[1])
        elif kind == "port":
            out += struct.pack("<i", ports[field[1]])
        elif kind == "repeat":
            out += pack_fields(field[2], ports, request) * field[1]
        elif kind == "request":
            piece = request[field[1]:field[1] + field[2]]
            out += piece + bytes(field[2] - len(piece))
        else:
            raise SystemExit(f"test peer: unknown field kind {kind!r}")
    return out


def encode_messages(wire, messages, ports, request=b""):
    """The messages of a send step (or of a rule's answer to `request`) joined into one stream."""
    return b"".join(
        bytes.fromhex(m["raw_hex"]) if "raw_hex" in m else wire.frame(
            m.get("main", 0), m.get("sub", 0), m.get("param", 0), m.get("tag", 0),
            pack_fields(m["fields"], ports, request) if "fields" in m
            else bytes.fromhex(m.get("payload_hex", "")))
        for m in messages)


class ReplyRules:
    """A listener's reply rules and the answers each has left."""

    def __init__(self, rules):
        self.rules = []
        for rule in rules:
            times = rule.get("times", 1)
            if not 0 <= times <= REPEAT_LIMIT:
                raise SystemExit(f"test peer: a rule of {times} answers is beyond {REPEAT_LIMIT}")
            every = rule.get("every", 1)
            if not 1 <= every <= REPEAT_LIMIT:
                raise SystemExit(f"test peer: a rule answering every {every}th message is beyond 1 to {REPEAT_LIMIT}")
            self.rules.append([rule["on"]["main"], rule["on"]["sub"], rule, times, rule["on"].get("hex"),
                               rule["on"].get("length"), every, 0, 0])

    def answer(self, main, sub, payload):
        """The rule answering a message of that main, sub and payload, or None."""
        for rule in self.rules:
            if (rule[0] == main and rule[1] == sub and rule[3] > 0 and (rule[4] is None or matches(rule[4], payload))
                    and (rule[5] is None or rule[5] == len(payload))):
                rule[7] += 1
                if rule[7] % rule[6] != 0:
                    return {"send": []}
                rule[3] -= 1
                rule[8] += 1
                answer = rule[2]
                if any("every_answer" in message for message in answer["send"]):
                    answer = {**answer, "send": [message for message in answer["send"]
                                                 if rule[8] % message.get("every_answer", 1) == 0]}
                return answer
        return None


LEDGER_LIMIT = 2 ** 63 - 1


def sample_captures():
    """What a round's values may read before any guest sat: every seat field and balance 0."""
    return {"seat": {"Table": 0, "Chair": 0, "User": 0}, "ledger": {}}


def pack_answer(catalogue, message, request, captures=None):
    """A demo rule's answer: its record (or list), or the request's bytes in the record's size; a ledger step
    changes the connection's balances first (clamped to the int64 range)."""
    if message.get("echo"):
        size = catalogue.size(message["record"])
        return request[:size] + bytes(max(0, size - len(request)))
    captures = dict(captures if captures is not None else sample_captures())
    if "request_record" in message:
        size = catalogue.size(message["request_record"])
        captures["request"] = catalogue.unpack(message["request_record"], request[:size] + bytes(max(0, size - len(request))))
    if "ledger" in message:
        change_ledger(message["ledger"], captures)
    records = message["list"] if "list" in message else [message.get("values")]
    return b"".join(catalogue.pack(message["record"], values, captures) for values in records)


def change_ledger(step, captures):
    """A ledger step: the value added to the chair's balance or taken off (clamped to int64)."""
    ledger = captures["ledger"]
    chair = resolve(step["chair"], captures)
    change = resolve(step["add"], captures) if "add" in step else -resolve(step["take"], captures)
    ledger[chair] = max(-LEDGER_LIMIT - 1, min(LEDGER_LIMIT, ledger.get(chair, 0) + change))


def matches(expected_hex, payload):
    expected = expected_hex.replace(" ", "")
    if len(expected) != 2 * len(payload):
        return False
    return all(expected[i:i + 2] == "??" or int(expected[i:i + 2], 16) == payload[i // 2]
               for i in range(0, len(expected), 2))


class DemoRounds:
    """A game's demo round file, every record it names packed once at load."""

    def __init__(self, path, wire):
        try:
            with open(path, encoding="utf-8") as f:
                plan = json.load(f)
            self.catalogue = Catalogue([os.path.join(os.path.dirname(path), plan["catalogue"])])
            self.start, self.round = plan.get("start", []), plan.get("round", [])
            self.ledger = plan.get("ledger", [])
            if not all(isinstance(amount, int) and -LEDGER_LIMIT - 1 <= amount <= LEDGER_LIMIT for amount in self.ledger):
                raise SystemExit("test peer: a ledger amount is no int64")
            main = wire.games["game_main_id"]
            self.rules = [{**rule, "on": {"main": main, **rule["on"]}} for rule in plan.get("rules", [])]
            self.check(self.start + self.round)
            for rule in self.rules:
                for message in rule["send"]:
                    pack_answer(self.catalogue, message, b"")
        except (OSError, ValueError, KeyError, TypeError, struct.error) as error:
            raise SystemExit(f"test peer: {path}: {error!r}")
        except SystemExit as error:
            raise SystemExit(f"test peer: {path}: {str(error).removeprefix('test peer: ')}")

    def check(self, steps):
        for step in steps:
            if "send_record" in step:
                message = step["send_record"]
                header_param(message)
                for values in message["list"] if "list" in message else [message.get("values")]:
                    self.catalogue.pack(message["record"], values, sample_captures())
            elif "scene" in step:
                self.catalogue.pack(step["scene"]["record"], step["scene"].get("values"), sample_captures())
            elif "expect_record" in step:
                self.catalogue.size(step["expect_record"]["record"])
            elif "within_ms" in step:
                wait_limit_s(step)
            elif "steps" in step:
                self.check(step["steps"])


class ConnectionEnd(Exception):
    """A close step: the connection's steps end here."""


class Connection:
    def __init__(self, peer, index, reader, writer, listener=""):
        self.peer, self.index, self.reader, self.writer = peer, index, reader, writer
        self.listener = listener
        self.headers = []
        self.payloads = []
        self.checked = 0
        self.frames = []
        self.arrived = asyncio.Condition()
        self.echo_left = 0
        self.captures = {}
        self.catalogue = peer.catalogue
        # A demo round's rules (this connection's own, before its listener's), its mark and
        # whether the mark's steps started.
        self.game_rules = None
        self.mark = None
        self.marked_steps = None
        # The client's clock in microseconds as its pace messages report it, and where the demo
        # round's timeline stands on it (None until its first delay).
        self.client_clock_us = 0
        self.paced_until_us = None
        self.paced = False

    async def read_frames(self):
        wire = self.peer.wire
        buffer = b""
        try:
            while True:
                chunk = await self.reader.read(65536)
                if not chunk:
                    self.peer.closes.append((self.index, self.listener))
                    self.peer.progress += 1
                    return
                buffer += chunk
                while len(buffer) >= wire.header_size:
                    fields = struct.unpack(wire.format, buffer[: wire.header_size])
                    size = fields[0]
                    if size < wire.header_size or len(buffer) < size:
                        break
                    frame, buffer = buffer[:size], buffer[size:]
                    if self.is_pace(fields):
                        await self.take_pace(frame[wire.header_size:])
                        continue
                    self.peer.record(self.index, fields, frame[wire.header_size:], self.listener)
                    await self.answer_rules(fields, frame[wire.header_size:])
                    if self.echo_left > 0:
                        self.echo_left -= 1
                        self.writer.write(frame)
                    async with self.arrived:
                        self.headers.append(fields)
                        self.payloads.append(frame[wire.header_size:])
                        self.arrived.notify_all()
        except (ConnectionError, OSError):
            return

    def is_pace(self, fields):
        pace = self.peer.pace
        return pace is not None and fields[1] == pace["main"] and fields[2] == pace["sub"]

    async def take_pace(self, payload):
        if len(payload) != PACE_PAYLOAD_SIZE:
            self.peer.mismatches.append(f"{self.listener or '-'} pace: {len(payload)} bytes, want {PACE_PAYLOAD_SIZE}")
            return
        (clock,) = struct.unpack("<q", payload)
        async with self.arrived:
            self.client_clock_us = max(self.client_clock_us, clock)
            self.arrived.notify_all()

    async def delay(self, ms):
        """A step's pause: the peer's own time, or the client's clock in a paced demo round."""
        if not self.paced:
            await asyncio.sleep(ms / 1000)
            return
        async with self.arrived:
            if self.paced_until_us is None:
                self.paced_until_us = self.client_clock_us
            self.paced_until_us += ms * 1000
            await self.arrived.wait_for(lambda: self.client_clock_us >= self.paced_until_us)

    async def answer_rules(self, fields, payload):
        if self.game_rules:
            answer = self.game_rules.answer(fields[1], fields[2], payload)
            if answer:
                for message in answer["send"]:
                    await self.send_game(message["sub"], pack_answer(self.catalogue, message, payload, self.captures),
                                         message.get("main"))
                return
        rules = self.peer.rules.get(self.listener)
        answer = rules.answer(fields[1], fields[2], payload) if rules else None
        if answer:
            self.writer.write(encode_messages(self.peer.wire, answer["send"], self.peer.ports, payload))
            await self.writer.drain()
            self.mark = answer.get("tag", self.mark)
            if "seat_at" in answer:
                # Where the guest sat: the request's table and chair bytes.
                table, chair = answer["seat_at"]
                self.captures["seat"] = {"Table": payload[table] if table < len(payload) else 0,
                                         "Chair": payload[chair] if chair < len(payload) else 0,
                                         "User": answer.get("seat_user", 0)}
            steps = answer.get("then", {}).get(str(self.mark))
            if steps is not None and self.marked_steps is None:
                self.marked_steps = asyncio.ensure_future(self.run_marked(steps))

    async def run_marked(self, steps):
        try:
            await self.run_steps(steps)
        except (ConnectionEnd, ConnectionError, OSError):
            pass

    async def write_pieces(self, data, cuts, gap_ms):
        start = 0
        for end in list(cuts) + [len(data)]:
            if end <= start:
                continue
            self.writer.write(data[start:end])
            await self.writer.drain()
            start = end
            if gap_ms:
                await asyncio.sleep(gap_ms / 1000)

    async def expect_message(self, want):
        self.peer.expecting += 1
        try:
            async with self.arrived:
                while True:
                    await self.arrived.wait_for(lambda: len(self.headers) > self.checked)
                    fields, payload = self.headers[self.checked], self.payloads[self.checked]
                    self.checked += 1
                    if fields[1] == want["main"] and fields[2] == want["sub"]:
                        break
        finally:
            self.peer.expecting -= 1
        if "hex" in want and not matches(want["hex"], payload):
            self.peer.mismatches.append(f"{self.listener or '-'} {want['main']}/{want['sub']}: got {payload.hex() or '-'}")
        return fields, payload

    async def relay(self, want):
        fields, payload = await self.expect_message(want)
        frame = self.peer.wire.frame(fields[1], fields[2], fields[3], fields[4], payload)
        for other in self.peer.live.get(self.listener, []):
            if other is not self:
                other.writer.write(frame)
                await other.writer.drain()

    async def send_game(self, sub, payload, main=None, param=0):
        games = self.peer.wire.games
        self.writer.write(self.peer.wire.frame(games["game_main_id"] if main is None else main, sub, param, 0, payload))
        await self.writer.drain()

    async def expect_record(self, want):
        catalogue = self.catalogue
        main = want.get("main", self.peer.wire.games["game_main_id"])
        _, payload = await self.expect_message({"main": main, "sub": want["sub"]})
        where = f"{self.listener or '-'} {main}/{want['sub']} {want['record']}"
        if len(payload) != catalogue.size(want["record"]):
            self.peer.mismatches.append(f"{where}: {len(payload)} bytes, want {catalogue.size(want['record'])}")
            return
        values = catalogue.unpack(want["record"], payload)
        wanted = {key: resolve(value, self.captures) for key, value in want.get("values", {}).items()}
        for difference in differences(wanted, values):
            self.peer.mismatches.append(f"{where}: {difference}")
        if "hex" in want and not matches(want["hex"], payload):
            self.peer.mismatches.append(f"{where}: got {payload.hex()}")
        if "capture" in want:
            self.captures[want["capture"]] = values

    async def game_step(self, step):
        """One of the game server's steps; False when the step is none of them."""
        catalogue, games = self.catalogue, self.peer.wire.games
        if "status" in step:
            await self.send_game(games["status_sub_id"], struct.pack("<B", step["status"]))
        elif "scene" in step:
            scene = step["scene"]
            await self.send_game(games["scene_sub_id"], catalogue.pack(scene["record"], scene.get("values"), self.captures))
        elif "send_record" in step:
            message = step["send_record"]
            if "ledger" in message:
                change_ledger(message["ledger"], self.captures)
            records = message["list"] if "list" in message else [message.get("values")]
            payload = b"".join(catalogue.pack(message["record"], values, self.captures) for values in records)
            await self.send_game(message["sub"], payload, message.get("main"), header_param(message))
        elif "expect_record" in step:
            await self.expect_record(step["expect_record"])
        elif "demo_rounds" in step:
            await self.play_rounds(self.peer.demo_rounds[str(step["demo_rounds"])])
        elif "repeat" in step or "every_ms" in step:
            count = step.get("repeat", step.get("count", 1))
            if not 0 <= count <= REPEAT_LIMIT:
                raise SystemExit(f"test peer: a repeat of {count} is beyond {REPEAT_LIMIT}")
            for _ in range(count):
                await self.run_steps(step["steps"])
                if "every_ms" in step:
                    await asyncio.sleep(step["every_ms"] / 1000)
        else:
            return False
        return True

    async def play_rounds(self, rounds):
        """A game's demo rounds on this connection, over their own catalogue and rules."""
        self.catalogue = rounds.catalogue
        self.game_rules = ReplyRules(rounds.rules)
        self.captures.setdefault("seat", sample_captures()["seat"])
        self.captures["ledger"] = dict(enumerate(rounds.ledger))
        self.paced = self.peer.pace is not None
        await self.run_steps(rounds.start)
        for _ in range(REPEAT_LIMIT):
            await self.run_steps(rounds.round)

    async def run(self, steps):
        reading = asyncio.ensure_future(self.read_frames())
        try:
            await self.run_steps(steps)
            await reading
        except ConnectionEnd:
            pass
        finally:
            self.writer.close()
            reading.cancel()
            if self.marked_steps:
                self.marked_steps.cancel()

    async def run_steps(self, steps):
        """Runs the steps; a close step ends the connection's steps (ConnectionEnd)."""
        wire = self.peer.wire
        for step in steps:
            if await self.game_step(step):
                continue
            if "send" in step:
                data = encode_messages(wire, step["send"], self.peer.ports)
                await self.write_pieces(data, step.get("split", []), step.get("gap_ms", 0))
            elif "random_messages" in step:
                batch = step["random_messages"]
                rng = random.Random(batch.get("seed", 1))
                frames = []
                for index in range(batch["count"]):
                    length = rng.randint(0, batch.get("max_payload", 512))
                    payload = bytes((index + j) & 0xFF for j in range(length))
                    frames.append(wire.frame(batch.get("main", 0), index, 0, 0, payload))
                data = b"".join(frames)
                cuts, at = [], 0
                while at < len(data):
                    at += rng.randint(1, 3000)
                    cuts.append(at)
                await self.write_pieces(data, cuts, 0)
            elif "flood" in step:
                flood = step["flood"]
                for index in range(flood["count"]):
                    payload = bytes([index & 0xFF]) * flood["payload"]
                    self.writer.write(wire.frame(flood.get("main", 0), index, 0, 0, payload))
                    await self.writer.drain()
            elif "expect" in step:
                self.peer.expecting += 1
                try:
                    async with self.arrived:
                        await self.arrived.wait_for(lambda: len(self.headers) >= step["expect"])
                finally:
                    self.peer.expecting -= 1
            elif "expect_message" in step and "within_ms" in step:
                try:
                    await asyncio.wait_for(self.expect_message(step["expect_message"]), wait_limit_s(step))
                except asyncio.TimeoutError:
                    pass
            elif "expect_message" in step:
                await self.expect_message(step["expect_message"])
            elif "relay" in step:
                await self.relay(step["relay"])
            elif "echo" in step:
                self.echo_left = step["echo"]
            elif "delay_ms" in step:
                await self.delay(step["delay_ms"])
            elif "until_paced" in step:
                if self.peer.pace is not None:
                    async with self.arrived:
                        await self.arrived.wait_for(lambda: self.client_clock_us > 0)
            elif step.get("close"):
                raise ConnectionEnd()


# A pace message's payload: the client's clock, an i64 of microseconds.
PACE_PAYLOAD_SIZE = 8
SOCKET_TABLES = ("/proc/net/tcp", "/proc/net/tcp6")
SYN_SENT = "02"
ATTEMPT_POLL_S = 0.01
SETTLE_S = 0.05
# How long the end of a run waits for a message a step still expects: a client's last sends leave
# from its sender thread, which a loaded machine may hold back well past the settling pause.
EXPECT_GRACE_S = 2.0


def requests_waiting_on(port):
    """The local ports of this host's sockets whose connection request to `port` is unanswered."""
    found = set()
    for table in SOCKET_TABLES:
        try:
            with open(table, encoding="ascii") as f:
                next(f, None)
                for line in f:
                    fields = line.split()
                    if len(fields) > 3 and fields[3] == SYN_SENT and int(fields[2].rsplit(":", 1)[1], 16) == port:
                        found.add(int(fields[1].rsplit(":", 1)[1], 16))
        except OSError:
            pass
    return found


class AttemptWatch:
    """Connection requests to a listener that accepts nothing, each open until its socket goes."""

    def __init__(self, port, own_ports):
        self.port, self.own_ports = port, set(own_ports)
        self.attempts = []  # [client port, closed]
        self.open = {}  # client port -> index into attempts

    def poll(self):
        waiting = requests_waiting_on(self.port) - self.own_ports
        for client_port in waiting - self.open.keys():
            self.open[client_port] = len(self.attempts)
            self.attempts.append([client_port, False])
        for client_port in list(self.open.keys() - waiting):
            self.attempts[self.open.pop(client_port)][1] = True

    async def run(self):
        while True:
            self.poll()
            await asyncio.sleep(ATTEMPT_POLL_S)


class Peer:
    def __init__(self, wire, script):
        self.wire, self.script = wire, script
        self.catalogue = Catalogue(script.get("catalogues", []))
        self.records = []
        # Counts accepts, frames and ends, so that the end of the run can wait until the client's
        # last bytes and its close, already sent when the input closes, have been read.
        self.progress = 0
        # Steps of open connections now waiting for a message the client has yet to send.
        self.expecting = 0
        self.mismatches = []
        self.closes = []
        self.accepted = {}
        self.ports = {}
        self.live = {}  # listener -> its open connections
        self.rules = {name: ReplyRules(plan.get("rules", [])) for name, plan in script.get("listeners", {}).items()}
        self.rules[""] = ReplyRules(script.get("rules", []))
        self.demo_rounds = {str(game): DemoRounds(path, wire) for game, path in script.get("demo_rounds", {}).items()}
        self.pace = script.get("pace")

    def record(self, index, fields, payload, listener):
        self.records.append((index, fields, payload, listener))
        self.progress += 1

    async def on_client(self, reader, writer, listener="", plans=None):
        index = self.accepted.get(listener, 0)
        self.accepted[listener] = index + 1
        self.progress += 1
        plans = self.script.get("connections", []) if plans is None else plans
        steps = plans[index] if index < len(plans) else []
        connection = Connection(self, index, reader, writer, listener)
        self.live.setdefault(listener, []).append(connection)
        try:
            await connection.run(steps)
        except (asyncio.CancelledError, ConnectionError):
            pass  # the run ended (input closed or time limit) or the client went away
        finally:
            self.live[listener].remove(connection)

    async def start_listeners(self):
        servers = []
        for name, plan in self.script["listeners"].items():
            def serve(reader, writer, name=name, plan=plan):
                return self.on_client(reader, writer, name, plan.get("connections", []))
            server = await asyncio.start_server(serve, sock=listening_socket(plan.get("port", 0)))
            self.ports[name] = server.sockets[0].getsockname()[1]
            servers.append(server)
        for name, port in self.ports.items():
            print(f"PORT {name} {port}")
        print("READY", flush=True)
        return servers

    async def main(self):
        loop = asyncio.get_running_loop()
        stdin_closed = loop.create_future()
        keep = []
        servers = []
        watch = watching = None
        if "listeners" in self.script:
            servers = await self.start_listeners()
            server = None
        elif self.script.get("listen", "accept") == "never_accept":
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(0)
            port = listener.getsockname()[1]
            # Fill the accept queue so that further connection requests go unanswered.
            for _ in range(2):
                filler = socket.socket()
                filler.setblocking(False)
                filler.connect_ex(("127.0.0.1", port))
                keep.append(filler)
            watch = AttemptWatch(port, (filler.getsockname()[1] for filler in keep))
            keep.append(listener)
            await asyncio.sleep(0.05)
            watching = asyncio.ensure_future(watch.run())
            server = None
        else:
            server = await asyncio.start_server(self.on_client, sock=listening_socket(0))
            port = server.sockets[0].getsockname()[1]
        if not servers:
            print(f"PORT {port}", flush=True)
        loop.add_reader(sys.stdin.fileno(), lambda: stdin_closed.done() or (
            sys.stdin.buffer.read1(4096) or stdin_closed.set_result(True)))
        try:
            await asyncio.wait_for(stdin_closed, self.script.get("time_limit", 30))
        except asyncio.TimeoutError:
            pass
        # A client that sent and closed just before the input closed may still have its bytes, its
        # close or even its connection waiting here: read on until nothing arrives for a while.
        grace_end = loop.time() + EXPECT_GRACE_S
        while self.expecting and loop.time() < grace_end:
            await asyncio.sleep(SETTLE_S)
        seen = -1
        while seen != self.progress:
            seen = self.progress
            await asyncio.sleep(SETTLE_S)
        for listening in servers + ([server] if server else []):
            listening.close()
        if watch:
            watching.cancel()
            watch.poll()
        for s in keep:
            s.close()
        for index, fields, payload, listener in self.records:
            print("HEADER", index, *fields, payload.hex() or "-", *([listener] if listener else []))
        for index, listener in self.closes:
            print("CLOSED", index, *([listener] if listener else []))
        for mismatch in self.mismatches:
            print("MISMATCH", mismatch)
        for index, (client_port, closed) in enumerate(watch.attempts if watch else []):
            print("ATTEMPT", index, client_port, "closed" if closed else "open")
        print("END", flush=True)


# The player's demo hall: a guest with a bound phone and 123456789 gold, and the tables' games.
DEMO_SECONDS = 3600
DEMO_CONNECTIONS = 100
DEMO_CONTENT_BASE = "http://127.0.0.1:13026/"
DEMO_WEB_BASE = "http://127.0.0.1:13027/"
DEMO_USER_ID = 10001
DEMO_ACCOUNT = "guest10001"
DEMO_DIGEST = "0" * 32
DEMO_NICK = "Guest"
DEMO_GOLD = 123456789
DEMO_PHONE = "13800000000"
DEMO_TYPE_ID = 1
DEMO_GAMES = [(101, "Baccarat"), (102, "Niuniu"), (103, "Fruit Slots"), (104, "Landlord"), (105, "Animal Wheel"),
              (106, "Bet15"), (107, "Gem Board"), (108, "Roulette"), (109, "Fishing"), (110, "Fishing 2"),
              (111, "Fishing 3")]
# The hall server's tags of the handshake, as the hall's tests use them.
DEMO_ENTRY_TAG, DEMO_HALL_TAG = 77, 88
# The games' rooms, all served by the demo's room server: (game id, list key, name, chairs a table,
# tables, players online, minimum gold). The first room of Baccarat admits exactly the guest's
# gold; its second is full (online = chairs x tables).
DEMO_ROOMS = [(101, 1011, "Baccarat Hall", 8, 10, 3, DEMO_GOLD), (101, 1012, "Baccarat VIP", 8, 10, 80, 0),
              (102, 1021, "Niuniu Hall", 4, 20, 5, 0), (103, 1031, "Fruit Slots Hall", 180, 1, 7, 0),
              (104, 1041, "Landlord Hall", 3, 20, 4, 0), (105, 1051, "Animal Wheel Hall", 180, 1, 9, 0),
              (106, 1061, "Bet15 Hall", 180, 1, 6, 0), (107, 1071, "Gem Board Hall", 180, 1, 5, 0),
              (108, 1081, "Roulette Hall", 6, 10, 8, 0), (109, 1091, "Fishing Hall", 6, 10, 4, 0),
              (110, 1101, "Fishing 2 Hall", 6, 10, 4, 0), (111, 1111, "Fishing 3 Hall", 6, 10, 4, 0)]
# Another player in every room, seated at table 0, chair 1 (a seated player's status is 2).
DEMO_OTHER_USER_ID, DEMO_OTHER_ACCOUNT, DEMO_OTHER_CHAIR, DEMO_SEATED = 10002, "guest10002", 1, 2
DEMO_ROOM_LOGIN_SIZE = 66
# The games whose tables the demo's room server plays rounds at, by their round files.
DEMO_GAMES_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Games")
DEMO_ROUND_FILES = {105: os.path.join(DEMO_GAMES_FOLDER, "AnimalWheel", "Testing", "demo_round.json")}
DEMO_ROUND_FILES[101] = os.path.join(DEMO_GAMES_FOLDER, "Baccarat", "Testing", "demo_round.json")
DEMO_ROUND_FILES[107] = os.path.join(DEMO_GAMES_FOLDER, "GemBoard", "Testing", "demo_round.json")
DEMO_ROUND_FILES[102] = os.path.join(DEMO_GAMES_FOLDER, "BankerAreas", "Testing", "demo_round.json")
DEMO_ROUND_FILES[103] = os.path.join(DEMO_GAMES_FOLDER, "SlotMachine", "Testing", "demo_round.json")
DEMO_ROUND_FILES[104] = os.path.join(DEMO_GAMES_FOLDER, "Landlord", "Testing", "demo_round.json")
DEMO_ROUND_FILES[106] = os.path.join(DEMO_GAMES_FOLDER, "Bet15", "Testing", "demo_round.json")
DEMO_ROUND_FILES[108] = os.path.join(DEMO_GAMES_FOLDER, "Roulette", "Testing", "demo_round.json")
DEMO_ROUND_FILES[109] = os.path.join(DEMO_GAMES_FOLDER, "Fishing", "Testing", "demo_round.json")
DEMO_ROUND_FILES[110] = os.path.join(DEMO_GAMES_FOLDER, "Fishing", "Testing", "demo_round2.json")
DEMO_ROUND_FILES[111] = os.path.join(DEMO_GAMES_FOLDER, "FishingThird", "Testing", "demo_round.json")
# The games whose room users carry the guest's gold as their balance (a fishing seat shows and
# spends it, a Bet15 chip needs it); in the others' rooms it stays 0.
DEMO_BALANCE_GAMES = (106, 109, 110, 111)
DEMO_SEAT_PARAM = 50
# In a public room the entering game asks for no table (no 181/2), and the room client hands a game
# nothing before the game has attached, which the hall does some seconds after the seat (its
# entering tip, the game's bundle, the loading scene). Unpaced, the rounds therefore start this
# long after the seat, so the table's first status and scene reach the game; paced, once the
# client's clock has come (a client paces once its game is there).
DEMO_ENTERING_MS = 8000
# The bank (main 121): the guest's bank gold and token; a move (121/23) is echoed as done (param
# 0), a transfer (121/24) too (param 2), the record list (121/25) holds none, a password change
# (121/28) is accepted (param 1).
DEMO_BANK_GOLD = 5000000
DEMO_BANK_TOKEN = "demo-bank-token"
DEMO_BANK_MOVE_SIZE, DEMO_BANK_TRANSFER_SIZE = 70, 183
# The rank list (133/0, param 1): twenty names with their gold, the guest fifth.
DEMO_RANK_SIZE = 20
DEMO_RANK_GUEST_PLACE = 5


def text(length, value):
    return ["text", length, value]


def hex_i32(value):
    return struct.pack("<i", value).hex()


def demo_room_record(game_id, list_key, name, chairs, tables, online, minimum_gold):
    """One 240-byte room of a room list: its game, key, seats, the room server's address, its name
    and the gold it asks for (offset 152)."""
    return [["zeros", 16], ["i32", game_id], ["i32", list_key], ["i32", online], ["i32", 0], ["i32", chairs],
            ["i32", tables], ["port", "room"], text(25, "127.0.0.1"), text(61, name), ["i32", 0], ["zeros", 8],
            ["i32", 0], ["u8", 0], ["u8", 0], ["i32", 0], ["i32", minimum_gold], ["zeros", 84]]


def demo_user_record(user_id, account, table, chair, status, balance=0):
    """One 1,031-byte room user: the id, the balance, the account, the seat."""
    return [["i32", user_id], ["zeros", 12], ["i64", balance], ["zeros", 28], text(61, account), ["zeros", 65], ["u8", table], ["u8", chair],
            ["u8", status], ["zeros", 850]]


def demo_room_rules(pace=None):
    """The hall's room lists (101/3 for a game's type and id) and the room server's answers: a room
    login (100/5 with the game's id) gets the accepted login, the room's users, its table states
    and the finished login; a sit-down (102/2) seats the guest on the chair asked for."""
    many = DEMO_CONNECTIONS
    list_rules, login_rules = [], []
    for game_id, _ in DEMO_GAMES:
        rooms = [room for room in DEMO_ROOMS if room[0] == game_id]
        records = [piece for room in rooms for piece in demo_room_record(*room)]
        list_rules.append({"on": {"main": 101, "sub": 3, "hex": hex_i32(DEMO_TYPE_ID) + hex_i32(game_id)},
                           "send": [{"main": 101, "sub": 3, "param": 10,
                                     "fields": [["i32", DEMO_TYPE_ID], ["i32", game_id]] + records}],
                           "times": many})
        tables = rooms[0][4]
        balance = DEMO_GOLD if game_id in DEMO_BALANCE_GAMES else 0
        users = (demo_user_record(DEMO_USER_ID, DEMO_ACCOUNT, 255, 255, 1, balance) +
                 demo_user_record(DEMO_OTHER_USER_ID, DEMO_OTHER_ACCOUNT, 0, DEMO_OTHER_CHAIR, DEMO_SEATED, balance))
        login_rules.append({"on": {"main": 100, "sub": 5, "hex": hex_i32(game_id) + "??" * (DEMO_ROOM_LOGIN_SIZE - 4)},
                            "send": [{"main": 100, "sub": 2}, {"main": 101, "sub": 1, "fields": users},
                                     {"main": 101, "sub": 3, "param": tables, "fields": [["zeros", tables]]},
                                     {"main": 100, "sub": 4}],
                            "times": many, "tag": game_id})
    # Seated, the guest plays the rounds of the game its room login named.
    entering = [{"until_paced": True}] if pace else [{"delay_ms": DEMO_ENTERING_MS}]
    rounds = {str(game_id): entering + [{"demo_rounds": game_id}] for game_id in DEMO_ROUND_FILES}
    seat = {"on": {"main": 102, "sub": 2}, "times": many, "then": rounds, "seat_at": [0, 1], "seat_user": DEMO_USER_ID, "send": [{"main": 102, "sub": 2, "param": DEMO_SEAT_PARAM, "fields": [
        ["i32", DEMO_USER_ID], ["u8", 0], ["request", 0, 1], ["request", 1, 1], ["u8", DEMO_SEATED], ["i32", 0]]}]}
    return list_rules, login_rules + [seat]


def demo_seat_flag_rule(constants):
    """The room's answer to the guest's seat flag (the wire constants' "seat_flag"): its status
    notice with the guest's id and the flag byte it sent."""
    flag = constants["hall"]["seat_flag"]
    return {"on": {"main": flag["main_id"], "sub": flag["sub_id"], "length": flag["size"]}, "times": REPEAT_LIMIT,
            "send": [{"main": flag["main_id"], "sub": flag["answer_sub_id"],
                      "fields": [["i32", DEMO_USER_ID], ["request", 0, flag["answer_size"] - 4]]}]}


def demo_bank_rules():
    """The bank's answers, each as often as the demo serves connections."""
    many = DEMO_CONNECTIONS
    info = {"main": 121, "sub": 21, "fields": [["i32", 0], ["i64", DEMO_BANK_GOLD], ["i64", DEMO_GOLD],
                                                text(50, DEMO_BANK_TOKEN), ["i32", 0]]}
    return [{"on": {"main": 121, "sub": 21}, "send": [info], "times": many},
            {"on": {"main": 121, "sub": 23}, "times": many,
             "send": [{"main": 121, "sub": 23, "param": 0, "fields": [["request", 0, DEMO_BANK_MOVE_SIZE]]}]},
            {"on": {"main": 121, "sub": 24}, "times": many,
             "send": [{"main": 121, "sub": 24, "param": 2, "fields": [["request", 0, DEMO_BANK_TRANSFER_SIZE]]}]},
            {"on": {"main": 121, "sub": 25}, "send": [{"main": 121, "sub": 25, "param": 1}], "times": many},
            {"on": {"main": 121, "sub": 28}, "send": [{"main": 121, "sub": 28, "param": 1}], "times": many}]


def demo_rank_rule():
    """The rank list: richest first, the guest among them under its nickname."""
    entries = []
    for place in range(1, DEMO_RANK_SIZE + 1):
        name = DEMO_NICK if place == DEMO_RANK_GUEST_PLACE else f"Player{place:02d}"
        gold = DEMO_GOLD if place == DEMO_RANK_GUEST_PLACE else DEMO_GOLD * 2 - place * 1000003
        entries += [text(64, name), ["i64", gold]]
    return {"on": {"main": 133, "sub": 0}, "send": [{"main": 133, "sub": 0, "param": 1, "fields": entries}],
            "times": DEMO_CONNECTIONS}


def demo_handshake(constants, tag):
    number = constants["hall"]["protocol_version"] + tag * constants["hall"]["handshake_divisor"]
    return {"main": 1, "sub": 3, "fields": [["zeros", 16], ["i32", number], ["zeros", 4]]}


def demo_script(constants, entry_port, web_base=DEMO_WEB_BASE, pace=None):
    """The listeners of the demo: the entry server hands out the hall server and the content base;
    the hall server signs the guest in (99/0, then the logon 100/1), sends the game list and the
    games' rooms, and answers the bank and the rank list; the room server (on a free port) logs the
    guest in and seats it."""
    entry_reply = {"main": 102, "sub": 0, "fields": [
        ["i32", 0], ["zeros", 20], text(20, "127.0.0.1"), ["port", "hall"], text(128, web_base),
        text(128, ""), ["zeros", 256], text(128, DEMO_CONTENT_BASE), ["zeros", 128], text(200, ""), ["zeros", 24]]}
    guest_reply = {"main": 99, "sub": 0, "param": 1, "fields": [
        ["u8", 1], ["u8", 0], ["zeros", 64], text(64, DEMO_ACCOUNT), ["zeros", 50], text(64, DEMO_DIGEST),
        ["zeros", 4], ["zeros", 50], ["u8", 0], ["zeros", 256], ["zeros", 64], ["i32", -1], ["zeros", 50]]}
    logon_reply = {"main": 100, "sub": 5, "param": 1, "fields": [
        ["i32", DEMO_USER_ID], ["zeros", 28], ["i32", 0], ["u8", 0], text(61, DEMO_ACCOUNT), text(128, DEMO_PHONE),
        text(50, DEMO_DIGEST), text(32, DEMO_NICK), ["i64", DEMO_GOLD], ["i64", 0], ["zeros", 1435 - 324]]}
    types = {"main": 101, "sub": 1, "fields": [["zeros", 8], ["i32", DEMO_TYPE_ID], text(61, "Games"), ["i32", 0]]}
    kinds = {"main": 101, "sub": 2, "param": 10, "fields": [
        piece for game_id, name in DEMO_GAMES for piece in (
            ["zeros", 8], ["i32", DEMO_TYPE_ID], ["i32", game_id], text(61, name), ["zeros", 61], ["i32", 9],
            ["i32", 0x00010002])]}
    many = DEMO_CONNECTIONS
    list_rules, room_rules = demo_room_rules(pace)
    return {"time_limit": DEMO_SECONDS, "listeners": {
        "entry": {"port": entry_port,
                  "connections": [[{"send": [demo_handshake(constants, DEMO_ENTRY_TAG)]}]] * many,
                  "rules": [{"on": {"main": 102, "sub": 0}, "send": [entry_reply], "times": many}]},
        "hall": {"connections": [[{"send": [demo_handshake(constants, DEMO_HALL_TAG)]}]] * many,
                 "rules": [{"on": {"main": 99, "sub": 0}, "send": [guest_reply], "times": many},
                           {"on": {"main": 100, "sub": 1}, "send": [logon_reply], "times": many},
                           {"on": {"main": 101, "sub": 1}, "send": [types, kinds], "times": many}] + list_rules
                          + demo_bank_rules() + [demo_rank_rule()]},
        "room": {"rules": room_rules + [demo_seat_flag_rule(constants)]}}, "demo_rounds": DEMO_ROUND_FILES, "pace": pace}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--demo":
        wire = Wire(sys.argv[2])
        with open(sys.argv[2], encoding="utf-8") as f:
            constants = json.load(f)
        script = demo_script(constants, constants["hall"]["entry_port"])
    elif len(sys.argv) == 3:
        wire = Wire(sys.argv[1])
        with open(sys.argv[2], encoding="utf-8") as f:
            script = json.load(f)
        if "demo" in script:
            demo = script["demo"]
            with open(sys.argv[1], encoding="utf-8") as f:
                script = demo_script(json.load(f), demo.get("entry_port", 0), demo.get("web_base", DEMO_WEB_BASE),
                                     demo.get("pace"))
            rounds = {int(game): path for game, path in demo.get("rounds", {}).items()}
            unknown = sorted(set(rounds) - set(DEMO_ROUND_FILES))
            if unknown:
                raise SystemExit(f"no demo round to replace for games {unknown}")
            script["demo_rounds"] = {**DEMO_ROUND_FILES, **rounds}
    else:
        raise SystemExit(__doc__)
    asyncio.run(Peer(wire, script).main())


if __name__ == "__main__":
    main()

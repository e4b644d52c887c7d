#!/usr/bin/env python3
"""A stand-in game server for the connection tests, written from the wire
format alone (standard library only).

Frames from the client: 10-byte header, little-endian
    uint32 serial, uint32 message id, uint16 body length, then the body.
Frames to the client: 12-byte header, little-endian
    uint32 serial, uint32 message id, uint32 body length, then the body.

On start it prints one line to stdout and flushes it:
    READY game=<port> control=<port> blackhole=<port>
  game       accepts client connections; every byte received is recorded
  game6      the same on the IPv6 loopback (only announced when it exists)
  control    line-delimited JSON commands from the test, one JSON answer each
  blackhole  a listener whose accept queue is kept full, so a connect to it
             neither completes nor fails (for connect time-outs)

Control commands ({"op": ...}); connections are numbered from 0 in the
order they were accepted:
  wait_conns  n, timeout        -> count of accepted connections
  frames      conn, n, timeout, bodies?
                                -> the client frames parsed so far (waits
                                   until n of them, or the time-out); each
                                   with serial, id, len, the byte sum of the
                                   body and (unless bodies is false) the body
  raw         conn              -> every byte received, as hex
  send        conn, frames:[{serial,id,body(hex),len?}], chunks?, gap_ms?
                                -> sends the frames; chunks splits the bytes
                                   into writes of those sizes
  send_raw    conn, hex, chunks?, gap_ms?
  flood       conn, count, id, len, serial?, after?:[frames as for send]
                                -> starts sending count frames of id with
                                   bodies of len bytes and serials from serial
                                   on, then the after frames, on a thread of
                                   its own (the writes block while the client
                                   does not read); body byte i of the frame
                                   with serial s is (s + i) & 0xFF
  flood_status conn, timeout?   -> sent (bytes so far), total, done, error;
                                   with a timeout, waits that long for done
  hold        conn, on, rcvbuf? -> stop (on=true) or resume reading, so the
                                   client's sends back up; rcvbuf first fixes
                                   the socket's receive buffer at that many
                                   bytes (no automatic growth), so what backs
                                   up does not depend on the kernel's tuning
  close       conn              -> orderly close (FIN), keeps reading
  reset       conn              -> abortive close (RST)
  wait_eof    conn, timeout     -> whether the client closed its side
  quit
Every answer carries "ok"; a failed wait answers ok=false with what it has.
When stdin is a pipe, the peer exits as soon as it reads end-of-file there
(the test process that started it has ended).
"""
import json
import os
import socket
import stat
import struct
import sys
import threading
import time


class Conn:
    def __init__(self, sock):
        self.sock = sock
        self.data = bytearray()
        self.eof = False
        self.held = False
        self.error = ""
        self.cond = threading.Condition()
        self.flood = None
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        while True:
            with self.cond:
                self.cond.wait_for(lambda: not self.held)
            try:
                chunk = self.sock.recv(65536)
            except OSError as e:
                chunk = b""
                self.error = str(e)
            with self.cond:
                if not chunk:
                    self.eof = True
                    self.cond.notify_all()
                    return
                self.data.extend(chunk)
                self.cond.notify_all()

    def frames(self, bodies=True):
        out, pos, data = [], 0, bytes(self.data)
        while len(data) - pos >= 10:
            serial, msg_id, length = struct.unpack_from("<IIH", data, pos)
            if len(data) - pos - 10 < length:
                break
            body = data[pos + 10:pos + 10 + length]
            frame = {"serial": serial, "id": msg_id, "len": length, "sum": sum(body) & 0xFFFFFFFF}
            if bodies:
                frame["body"] = body.hex()
            out.append(frame)
            pos += 10 + length
        return out, len(data) - pos


class Peer:
    def __init__(self):
        self.conns = []
        self.cond = threading.Condition()
        self.game = self._listen(64)
        self.game6 = self._listen6(64)
        self.control = self._listen(8)
        self.blackhole = self._listen(0)
        self._fill_blackhole()
        for listener in (self.game, self.game6):
            if listener is not None:
                threading.Thread(target=self._accept_game, args=(listener,), daemon=True).start()

    @staticmethod
    def _listen(backlog):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", 0))
        s.listen(backlog)
        return s

    @staticmethod
    def _listen6(backlog):
        try:
            s = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind(("::1", 0))
            s.listen(backlog)
            return s
        except OSError:
            return None

    def _fill_blackhole(self):
        # With a backlog of 0 the accept queue is full after one queued
        # connection; further SYNs are dropped, so connects stay in progress.
        self.fillers = []
        port = self.blackhole.getsockname()[1]
        for _ in range(3):
            f = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            f.setblocking(False)
            try:
                f.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            self.fillers.append(f)
        time.sleep(0.05)

    def _accept_game(self, listener):
        while True:
            try:
                s, _ = listener.accept()
            except OSError:
                return
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.cond:
                self.conns.append(Conn(s))
                self.cond.notify_all()

    def conn(self, req):
        i = int(req.get("conn", 0))
        with self.cond:
            if not self.cond.wait_for(lambda: len(self.conns) > i, float(req.get("timeout", 5))):
                raise LookupError(f"no connection {i}")
            return self.conns[i]

    @staticmethod
    def build(frames):
        out = bytearray()
        for f in frames:
            body = bytes.fromhex(f.get("body", ""))
            length = int(f.get("len", len(body)))
            out += struct.pack("<III", int(f.get("serial", 0)), int(f["id"]), length) + body
        return bytes(out)

    @staticmethod
    def write(c, data, req):
        chunks = req.get("chunks")
        if not chunks:
            c.sock.sendall(data)
            return
        gap = float(req.get("gap_ms", 0)) / 1000.0
        pos = 0
        for n in chunks:
            c.sock.sendall(data[pos:pos + int(n)])
            pos += int(n)
            if gap:
                time.sleep(gap)
        if pos < len(data):
            c.sock.sendall(data[pos:])

    @staticmethod
    def flood_bytes(first, count, msg_id, length):
        # Every body is a window of one repeating ramp, so a frame costs a
        # header and a slice.
        ramp = bytes(range(256)) * ((length + 255) // 256 + 1)
        for serial in range(first, first + count):
            s = serial & 0xFF
            yield struct.pack("<III", serial & 0xFFFFFFFF, msg_id, length) + ramp[s:s + length]

    def start_flood(self, c, req):
        count, msg_id, length = int(req["count"]), int(req["id"]), int(req["len"])
        first = int(req.get("serial", 0))
        after = self.build(req.get("after", []))
        state = {"sent": 0, "total": count * (12 + length) + len(after), "done": False, "error": ""}

        def run():
            try:
                batch = bytearray()
                for frame in self.flood_bytes(first, count, msg_id, length):
                    batch += frame
                    if len(batch) >= 65536:
                        c.sock.sendall(batch)
                        with c.cond:
                            state["sent"] += len(batch)
                        batch = bytearray()
                batch += after
                c.sock.sendall(batch)
                with c.cond:
                    state["sent"] += len(batch)
            except OSError as e:
                state["error"] = str(e)
            with c.cond:
                state["done"] = True
                c.cond.notify_all()

        c.flood = state
        threading.Thread(target=run, daemon=True).start()
        return {"ok": True, "total": state["total"]}

    def handle(self, req):
        op = req.get("op")
        timeout = float(req.get("timeout", 5))
        if op == "wait_conns":
            n = int(req.get("n", 1))
            with self.cond:
                ok = self.cond.wait_for(lambda: len(self.conns) >= n, timeout)
                return {"ok": ok, "count": len(self.conns)}
        if op == "frames":
            c = self.conn(req)
            n = int(req.get("n", 0))
            with c.cond:
                ok = c.cond.wait_for(lambda: len(c.frames(False)[0]) >= n, timeout)
                frames, rest = c.frames(bool(req.get("bodies", True)))
            return {"ok": ok, "frames": frames, "pending": rest, "eof": c.eof}
        if op == "raw":
            c = self.conn(req)
            with c.cond:
                return {"ok": True, "hex": bytes(c.data).hex(), "eof": c.eof}
        if op == "send":
            c = self.conn(req)
            data = self.build(req.get("frames", []))
            self.write(c, data, req)
            return {"ok": True, "bytes": len(data)}
        if op == "send_raw":
            c = self.conn(req)
            data = bytes.fromhex(req.get("hex", ""))
            self.write(c, data, req)
            return {"ok": True, "bytes": len(data)}
        if op == "flood":
            return self.start_flood(self.conn(req), req)
        if op == "flood_status":
            c = self.conn(req)
            with c.cond:
                if c.flood is None:
                    return {"ok": False, "error": "no flood on this connection"}
                ok = c.cond.wait_for(lambda: c.flood["done"], float(req.get("timeout", 0)))
                return dict(c.flood, ok=ok and not c.flood["error"])
        if op == "hold":
            c = self.conn(req)
            if "rcvbuf" in req:
                c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, int(req["rcvbuf"]))
            with c.cond:
                c.held = bool(req.get("on", True))
                c.cond.notify_all()
            return {"ok": True}
        if op == "close":
            c = self.conn(req)
            c.sock.shutdown(socket.SHUT_WR)
            return {"ok": True}
        if op == "reset":
            c = self.conn(req)
            c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            # Wake the reader thread first: a close while it sits in recv
            # would wait for that call to end before the RST goes out.
            try:
                c.sock.shutdown(socket.SHUT_RD)
            except OSError:
                pass
            with c.cond:
                c.cond.wait_for(lambda: c.eof, 2)
            c.sock.close()
            return {"ok": True}
        if op == "wait_eof":
            c = self.conn(req)
            with c.cond:
                ok = c.cond.wait_for(lambda: c.eof, timeout)
            return {"ok": ok, "eof": c.eof}
        if op == "quit":
            return {"ok": True, "quit": True}
        return {"ok": False, "error": f"unknown op {op!r}"}

    def serve_control(self, sock):
        f = sock.makefile("rwb", buffering=0)
        for line in f:
            try:
                answer = self.handle(json.loads(line))
            except Exception as e:  # the answer tells the test what went wrong
                answer = {"ok": False, "error": f"{type(e).__name__}: {e}"}
            f.write((json.dumps(answer) + "\n").encode())
            if answer.get("quit"):
                os._exit(0)

    def run(self):
        line = (f"READY game={self.game.getsockname()[1]} control={self.control.getsockname()[1]} "
                f"blackhole={self.blackhole.getsockname()[1]}")
        if self.game6 is not None:
            line += f" game6={self.game6.getsockname()[1]}"
        print(line, flush=True)
        while True:
            s, _ = self.control.accept()
            threading.Thread(target=self.serve_control, args=(s,), daemon=True).start()


def exit_with_parent():
    # stdin is a pipe from the test process: end-of-file means it is gone.
    try:
        sys.stdin.buffer.read()
    finally:
        os._exit(0)


if __name__ == "__main__":
    if stat.S_ISFIFO(os.fstat(0).st_mode):
        threading.Thread(target=exit_with_parent, daemon=True).start()
    Peer().run()

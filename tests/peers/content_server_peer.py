#!/usr/bin/env python3
"""A stand-in update and content server for the hot-update tests, written
from the addresses and answer formats alone (standard library only).

Update server (answers set over the control port):
  GET /zt/serverNew2/mark?mark=..&chid=..   the permission answer, encoded:
        outer = str(n) + b64(inner)('=' as '|') + n filler characters
        inner = m filler characters + b64(json)('=' as '|') + str(m)
  GET /zt/version?plat=..&channelid=..&lastsvn=..&flag=1?r=..
        the one-line version answer "flag|size unit|minis|bigVer|newUrl|type"
  GET /zt/logClient/step?...                 "ok" (statistics points)
Content server (files under --root, laid out as the addresses):
  GET /data/<folder>/<plat>/<version>/<resource>/_FileList.txt
        the file "_FileList.txt" when it exists under the root; otherwise,
        when the folder exists, a list made here of every file below it:
        "name|size|md5" lines, names relative with "/", sorted
  GET /data/<folder>/<plat>/<version>/<resource>/<name>   the file
HEAD is answered like GET without the body (a size probe), unless the control
command "head" made the peer refuse it.

On start it prints one line and flushes it:
    READY http=<port> control=<port>

Control commands (line-delimited JSON, one JSON answer each, {"op": ...}):
  permission  res (null: none in the answer), cdn_host (omitted: none in the
              answer), extra (object),
              raw (text sent as it is instead of an encoded answer)
  version     line (text)
  fault       path (exact path, no query) or prefix, rules: [rule, ...]
              rule: kind one of
                status    status (int), body (text)
                empty     200 with an empty body
                delay     seconds, then the normal answer
                truncate  full Content-Length, half the body, then close
                drop      close the connection without an answer
                redirect  302 to location (default: the same path + "?moved=1")
                hang      read the request and never answer
                wrong     the body with its first byte changed (wrong MD5)
                endless   200 without a length: the body, then zeros until the
                          client closes (at most 64 MiB)
              times (how often the rule applies, default 1; -1 for ever);
              rules apply in order, then the normal answer
  hang_all    on (bool): every request (also control-set answers) hangs
  head        refuse (status, e.g. 405 or 501; null: HEAD is answered again):
              a server that does not answer HEAD
  requests    -> every recorded request {method, path, target, query}, oldest first,
              and "connections": the connections accepted since the last clear
  clear       forget recorded requests, faults and the connection count
  quit
Every answer carries "ok". When stdin is a pipe the peer exits at its
end-of-file (the test process that started it is gone).
"""
import argparse
import base64
import hashlib
import json
import os
import socket
import stat
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {
    "permission": {"res": 0},
    "permission_raw": None,
    "version": "0|0B||1||1",
    "faults": [],  # [matcher, [rule, remaining]]
    "hang_all": False,
    "head_refused": None,
    "requests": [],
    "connections": 0,
}
RELEASE = threading.Event()


def encode_answer(obj):
    n, m = 3, 2
    b2 = base64.b64encode(json.dumps(obj).encode()).decode().replace("=", "|")
    inner = "x" * m + b2 + str(m)
    b1 = base64.b64encode(inner.encode()).decode().replace("=", "|")
    return str(n) + b1 + "y" * n


def take_fault(path):
    with LOCK:
        for entry in STATE["faults"]:
            match, rules = entry
            hit = path == match["path"] if "path" in match else path.startswith(match["prefix"])
            if not hit:
                continue
            while rules:
                rule, remaining = rules[0]
                if remaining == 0:
                    rules.pop(0)
                    continue
                if remaining > 0:
                    rules[0][1] = remaining - 1
                return rule
        return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    nodelay = False

    def setup(self):
        # One handler per accepted connection.
        with LOCK:
            STATE["connections"] += 1
        if self.nodelay:
            self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        super().setup()

    def log_message(self, fmt, *args):
        pass

    def _send(self, status, body, ctype="application/octet-stream", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _hang(self):
        while not RELEASE.wait(0.2):
            pass
        self.close_connection = True

    def _normal(self, path, query):
        if path == "/zt/serverNew2/mark":
            with LOCK:
                raw = STATE["permission_raw"]
                perm = dict(STATE["permission"])
            return 200, (raw if raw is not None else encode_answer(perm)).encode()
        if path == "/zt/version":
            with LOCK:
                return 200, STATE["version"].encode()
        if path.startswith("/zt/logClient/"):
            return 200, b"ok"
        if path.startswith("/data/"):
            rel = path.lstrip("/")
            full = os.path.realpath(os.path.join(self.root, rel))
            if not full.startswith(os.path.realpath(self.root) + os.sep):
                return 404, b"not found"
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    return 200, f.read()
            if os.path.basename(full) == "_FileList.txt" and os.path.isdir(os.path.dirname(full)):
                return 200, make_list(os.path.dirname(full)).encode()
        return 404, b"not found"

    def do_HEAD(self):
        with LOCK:
            refused = STATE["head_refused"]
        if refused is None:
            return self.do_GET()
        parts = urllib.parse.urlsplit(self.path)
        self._record(urllib.parse.unquote(parts.path), parts)
        return self._send(int(refused), b"", "text/plain")

    def _record(self, path, parts):
        with LOCK:
            STATE["requests"].append({"method": self.command, "path": path, "target": self.path,
                                      "query": parts.query, "host": self.headers.get("Host", ""),
                                      "time": time.time()})
            return STATE["hang_all"]

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(parts.path)
        if self._record(path, parts):
            return self._hang()
        rule = take_fault(path)
        kind = rule.get("kind") if rule else None
        if kind == "hang":
            return self._hang()
        if kind == "drop":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if kind == "status":
            return self._send(rule.get("status", 500), rule.get("body", "").encode(), "text/plain")
        if kind == "empty":
            return self._send(200, b"")
        if kind == "redirect":
            loc = rule.get("location") or parts.path + "?moved=1"
            return self._send(302, b"", headers={"Location": loc})
        if kind == "delay":
            time.sleep(float(rule.get("seconds", 1)))
        status, body = self._normal(path, parts.query)
        if kind == "wrong" and body:
            body = bytes([body[0] ^ 0xFF]) + body[1:]
        if self.command == "HEAD" and kind in ("endless", "truncate"):
            kind = None
        if kind == "endless":
            self.send_response(status)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                self.wfile.write(body)
                chunk = bytes(64 << 10)
                for _ in range(1024):
                    self.wfile.write(chunk)
                self.wfile.flush()
            except OSError:
                pass
            return
        if kind == "truncate":
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        text = path.endswith(".txt") or path.startswith("/zt/")
        self._send(status, body, "text/plain" if text else "application/octet-stream")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        # A client that went away mid-answer (a killed or aborted download) is
        # no fault of the peer's.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def make_list(folder):
    lines = []
    for base, _, files in os.walk(folder):
        for name in files:
            full = os.path.join(base, name)
            rel = os.path.relpath(full, folder).replace(os.sep, "/")
            if rel == "_FileList.txt":
                continue
            with open(full, "rb") as f:
                data = f.read()
            lines.append(f"{rel}|{len(data)}|{hashlib.md5(data).hexdigest()}")
    lines.sort()
    return "\n".join(lines) + ("\n" if lines else "")


def handle(req):
    op = req.get("op")
    with LOCK:
        if op == "permission":
            if "raw" in req:
                STATE["permission_raw"] = req["raw"]
            else:
                STATE["permission_raw"] = None
                perm = {} if req.get("res", 0) is None else {"res": req.get("res", 0)}
                if "cdn_host" in req:
                    perm["cdn_host"] = req["cdn_host"]
                perm.update(req.get("extra", {}))
                STATE["permission"] = perm
            return {"ok": True}
        if op == "version":
            STATE["version"] = req["line"]
            return {"ok": True}
        if op == "fault":
            match = {"path": req["path"]} if "path" in req else {"prefix": req["prefix"]}
            rules = [[r, int(r.get("times", 1))] for r in req["rules"]]
            STATE["faults"].append([match, rules])
            return {"ok": True}
        if op == "hang_all":
            STATE["hang_all"] = bool(req.get("on", True))
            return {"ok": True}
        if op == "head":
            STATE["head_refused"] = req.get("refuse")
            return {"ok": True}
        if op == "requests":
            return {"ok": True, "requests": list(STATE["requests"]), "connections": STATE["connections"]}
        if op == "clear":
            STATE["requests"].clear()
            STATE["connections"] = 0
            STATE["faults"].clear()
            STATE["head_refused"] = None
            return {"ok": True}
        if op == "quit":
            return {"ok": True, "quit": True}
    return {"ok": False, "error": f"unknown op {op!r}"}


def serve_control(sock):
    f = sock.makefile("rwb", buffering=0)
    for line in f:
        try:
            answer = handle(json.loads(line))
        except Exception as e:  # the answer tells the test what went wrong
            answer = {"ok": False, "error": f"{type(e).__name__}: {e}"}
        f.write((json.dumps(answer) + "\n").encode())
        if answer.get("quit"):
            RELEASE.set()
            os._exit(0)


def exit_with_parent():
    try:
        sys.stdin.buffer.read()
    finally:
        os._exit(0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=".")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--nodelay", action="store_true", help="TCP_NODELAY on every answer's connection")
    args = ap.parse_args()
    Handler.root = args.root
    Handler.nodelay = args.nodelay
    server = Server(("127.0.0.1", args.port), Handler)
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    control.bind(("127.0.0.1", 0))
    control.listen(8)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"READY http={server.server_address[1]} control={control.getsockname()[1]}", flush=True)
    if stat.S_ISFIFO(os.fstat(0).st_mode):
        threading.Thread(target=exit_with_parent, daemon=True).start()
    while True:
        s, _ = control.accept()
        threading.Thread(target=serve_control, args=(s,), daemon=True).start()


if __name__ == "__main__":
    main()

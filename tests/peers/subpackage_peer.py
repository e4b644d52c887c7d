#!/usr/bin/env python3
"""Content-server peer for sub-package downloads, standard library only.

It serves what a content server holds for one sub-package:

  descriptor  /data/subpver/<plat>/<big>/<index>/<macro>/<big>_ver.txt
              the text "1|<total bytes>|<prefix>|<index>|<big>|<macro>"
  list file   <prefix><big>_<index>.ab   the file names joined by ","
  files       <prefix><name>             each file's bytes

Paths route after percent-decoding; query strings are ignored for routing
and recorded with the request.

Start-up prints "READY http=<port> control=<port>". The control port takes
one JSON command per line and answers one JSON line:

  {"cmd": "package", "plat", "big", "index", "macro", "prefix",
   "files": {name: text}, "files_b64": {name: base64 bytes},
   "sizes": {name: n} (n bytes, generated),
   "total": n (default: the sum of the file sizes),
   "descriptor": text (replaces the composed descriptor),
   "list": text (replaces the composed list)}
  {"cmd": "fault", "path": p, "status": s, "times": n, "empty": bool,
   "close": bool, "delay": seconds}   the next n answers for path p
  {"cmd": "requests"}   {"requests": [path with query, ...]} oldest first
  {"cmd": "clear"}      forget the recorded requests
When stdin is a pipe, the peer exits when it reaches end-of-file there.
"""

import base64
import json
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
ROUTES = {}     # path -> bytes
FAULTS = {}     # path -> [fault, remaining]
REQUESTS = []


def generated(name, n):
    seed = name.encode("utf-8") or b"-"
    return (seed * (n // len(seed) + 1))[:n]


def package(cmd):
    plat, big, index, macro = cmd["plat"], int(cmd["big"]), int(cmd["index"]), int(cmd["macro"])
    prefix = cmd.get("prefix", "/cdn/sub/")
    files = {k: v.encode("utf-8") for k, v in cmd.get("files", {}).items()}
    for k, v in cmd.get("files_b64", {}).items():
        files[k] = base64.b64decode(v)
    for k, n in cmd.get("sizes", {}).items():
        files[k] = generated(k, int(n))
    total = cmd.get("total", sum(len(b) for b in files.values()))
    descriptor = cmd.get("descriptor", f"1|{total}|{prefix}|{index}|{big}|{macro}")
    listing = cmd.get("list", ",".join(files.keys()))
    # Absolute prefixes name this server too; only their path routes.
    path_prefix = urllib.parse.urlsplit(prefix).path if prefix.startswith("http") else prefix
    with LOCK:
        ROUTES.clear()
        ROUTES[f"/data/subpver/{plat}/{big}/{index}/{macro}/{big}_ver.txt"] = descriptor.encode("utf-8")
        ROUTES[f"{path_prefix}{big}_{index}.ab"] = listing.encode("utf-8")
        for name, data in files.items():
            ROUTES[path_prefix + name] = data
    return {"ok": True, "routes": sorted(ROUTES.keys())}


def take_fault(path):
    with LOCK:
        entry = FAULTS.get(path)
        if not entry:
            return None
        entry[1] -= 1
        if entry[1] <= 0:
            del FAULTS[path]
        return entry[0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        with LOCK:
            REQUESTS.append(self.path)
        fault = take_fault(path)
        if fault:
            if fault.get("delay"):
                time.sleep(float(fault["delay"]))
            if fault.get("close"):
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            body = b"" if fault.get("empty") else b"fault"
            self.answer(int(fault.get("status", 200)), body)
            return
        with LOCK:
            body = ROUTES.get(path)
        if body is None:
            self.answer(404, b"not found")
        else:
            self.answer(200, body)

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True


def control(sock):
    f = sock.makefile("rwb")
    for line in f:
        try:
            cmd = json.loads(line)
            kind = cmd.get("cmd")
            if kind == "package":
                out = package(cmd)
            elif kind == "fault":
                with LOCK:
                    FAULTS[cmd["path"]] = [cmd, int(cmd.get("times", 1))]
                out = {"ok": True}
            elif kind == "requests":
                with LOCK:
                    out = {"requests": list(REQUESTS)}
            elif kind == "clear":
                with LOCK:
                    REQUESTS.clear()
                out = {"ok": True}
            else:
                out = {"error": "unknown command"}
        except Exception as e:  # answer, never die on a bad command
            out = {"error": str(e)}
        f.write((json.dumps(out) + "\n").encode("utf-8"))
        f.flush()


def main():
    http = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    http.daemon_threads = True
    ctl = socket.socket()
    ctl.bind(("127.0.0.1", 0))
    ctl.listen(4)
    threading.Thread(target=http.serve_forever, daemon=True).start()

    def accept():
        while True:
            s, _ = ctl.accept()
            threading.Thread(target=control, args=(s,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print(f"READY http={http.server_address[1]} control={ctl.getsockname()[1]}", flush=True)
    if not sys.stdin.isatty():
        sys.stdin.buffer.read()
    else:
        threading.Event().wait()


if __name__ == "__main__":
    main()

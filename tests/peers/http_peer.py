#!/usr/bin/env python3
"""A small HTTP(S) server for tests, standard library only.

It records every request it receives and answers as the test asks. The test
talks to it over a separate plain-HTTP control port:

  POST /route     {"path": "/a", "rules": [rule, ...]}   answers for a path
  GET  /requests  every recorded request, oldest first (JSON), with the
                  client's port (one per connection)
  POST /clear     forget the recorded requests and routes

A rule is an object with any of:
  status (int, default 200), body (text), body_b64 (bytes), headers (object),
  delay (seconds before answering), redirect (a Location, answered with 302),
  close (true: drop the connection without an answer),
  header_bytes (pad the answer with a header of that many bytes),
  times (how often the rule applies before the next one; the last rule stays),
  keep_alive (true: leave the connection open for the next request; by
  default every answer closes it, so each request a test counts is one
  attempt of the client and never a transparent retry on a stale connection),
  hops (answer with a chain of that many 302 redirects to the same path,
  "?hop=1", "?hop=2", ..., before the rule's own answer),
  no_length (true: no Content-Length; the body ends when the connection closes),
  truncate (send only that many body bytes of a full Content-Length, then close),
  chunk (bytes per write) with chunk_delay (seconds between writes): a slow body,
  stall (seconds to wait after the first chunk; with truncate, a stalled
  transfer that a test may interrupt).
A path without a route answers 404 "not found".

Start-up prints one JSON line with the ports, e.g.
  {"http": 40001, "control": 40002, "tls": {"valid": 40003}}
Options: --tls NAME CERT KEY (repeatable) adds an HTTPS port per certificate.
"""

import argparse
import base64
import json
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
ROUTES = {}      # path -> list of [rule, remaining]
REQUESTS = []    # recorded requests


def take_rule(path):
    with LOCK:
        rules = ROUTES.get(path)
        if not rules:
            return None
        rule, remaining = rules[0]
        if len(rules) > 1:
            remaining -= 1
            if remaining <= 0:
                rules.pop(0)
            else:
                rules[0][1] = remaining
        return rule


class ServiceHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    scheme = "http"
    tls_name = ""

    def log_message(self, fmt, *args):
        pass

    def _record(self, body):
        parts = urllib.parse.urlsplit(self.path)
        query = parts.query
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True)
        canonical = "&".join(
            urllib.parse.quote(k, safe="") + "=" + urllib.parse.quote(v, safe="") for k, v in pairs)
        entry = {
            "time": time.time(),
            "scheme": self.scheme,
            "tls": self.tls_name,
            "method": self.command,
            # One port per client connection: tests count connections by it.
            "client_port": self.client_address[1],
            "path": parts.path,
            "target": self.path,
            "query": query,
            "query_pairs": pairs,
            "query_canonical": canonical,
            "headers": {k: v for k, v in self.headers.items()},
            "body_b64": base64.b64encode(body).decode("ascii"),
        }
        with LOCK:
            REQUESTS.append(entry)

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self._record(body)
        path = urllib.parse.urlsplit(self.path).path
        rule = take_rule(path)
        if rule is None:
            rule = {"status": 404, "body": "not found"}
        if rule.get("delay"):
            time.sleep(float(rule["delay"]))
        if rule.get("close"):
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.close_connection = True
            return
        status = int(rule.get("status", 200))
        if "body_b64" in rule:
            payload = base64.b64decode(rule["body_b64"])
        else:
            payload = rule.get("body", "").encode("utf-8")
        headers = dict(rule.get("headers", {}))
        hops = int(rule.get("hops", 0))
        if hops:
            query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
            hop = int(query.get("hop", "0"))
            if hop < hops:
                self.send_response(302)
                self.send_header("Location", path + "?hop=" + str(hop + 1))
                self.send_header("Content-Length", "0")
                self.send_header("Connection", "close")
                self.close_connection = True
                self.end_headers()
                return
        if rule.get("redirect"):
            status = int(rule.get("status", 302))
            headers["Location"] = rule["redirect"]
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        if rule.get("header_bytes"):
            self.send_header("X-Padding", "p" * int(rule["header_bytes"]))
        no_length = bool(rule.get("no_length"))
        if not no_length:
            self.send_header("Content-Length", str(len(payload)))
        if no_length or not rule.get("keep_alive"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD":
            return
        if "truncate" in rule:
            payload = payload[:int(rule["truncate"])]
        chunk = int(rule.get("chunk", 0)) or len(payload) or 1
        try:
            for i in range(0, len(payload), chunk):
                self.wfile.write(payload[i:i + chunk])
                self.wfile.flush()
                if i == 0 and rule.get("stall"):
                    time.sleep(float(rule["stall"]))
                if rule.get("chunk_delay") and i + chunk < len(payload):
                    time.sleep(float(rule["chunk_delay"]))
        except OSError:
            return
        if "truncate" in rule or no_length:
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    do_GET = _serve
    do_POST = _serve
    do_HEAD = _serve
    do_PUT = _serve


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def _answer(self, obj):
        data = json.dumps(obj).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/requests":
            with LOCK:
                self._answer(list(REQUESTS))
        else:
            self._answer({"error": "unknown"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        data = json.loads(self.rfile.read(length) or b"{}")
        if self.path == "/route":
            rules = [[r, int(r.get("times", 1))] for r in data["rules"]]
            with LOCK:
                ROUTES[data["path"]] = rules
            self._answer({"ok": True})
        elif self.path == "/clear":
            with LOCK:
                ROUTES.clear()
                REQUESTS.clear()
            self._answer({"ok": True})
        else:
            self._answer({"error": "unknown"})


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True
    tls_context = None

    def handle_error(self, request, client_address):
        pass  # clients that reject our certificate hang up mid-handshake

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                request.close()
                return
        self.RequestHandlerClass(request, client_address, self)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--tls", nargs=3, action="append", default=[], metavar=("NAME", "CERT", "KEY"))
    args = ap.parse_args()

    ports = {}
    http = QuietServer((args.host, 0), ServiceHandler)
    serve(http)
    ports["http"] = http.server_address[1]
    control = QuietServer((args.host, 0), ControlHandler)
    serve(control)
    ports["control"] = control.server_address[1]
    ports["tls"] = {}
    for name, cert, key in args.tls:
        handler = type("TlsHandler_" + name, (ServiceHandler,), {"scheme": "https", "tls_name": name})
        server = QuietServer((args.host, 0), handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.tls_context = ctx
        serve(server)
        ports["tls"][name] = server.server_address[1]

    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()
    # Runs until the test closes our stdin or kills us.
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Raw-socket HTTP/1.1 peer for the socket file request, standard library
only. It reads GET requests on plain TCP and answers by path, byte by byte
as a test needs (body byte i is i % 251):

  /ok/N        200, Content-Length N, the connection kept for the next request
  /close/N     200, Content-Length N, "Connection: close", then closed
  /split/N     the header in several pieces with pauses, then the body in pieces
  /lower/N     "content-length:    N  " in lower case with blanks
  /nolength/N  no Content-Length: the body, then the connection closed
  /early/N     Content-Length N, half the body, then closed
  /slow/N      the body 64 bytes every 20 ms
  /stall       a header with Content-Length 10, then nothing (kept open)
  /status/C    status C with a short body
  /garbage     an answer that is not HTTP
  /chunked     Transfer-Encoding: chunked
  /huge        Content-Length 60000000 and no body
  /flood       a header that never ends (more than 1 MiB)
  /count       200 with the number of requests seen so far (this one excluded)
  /requests    200 with every request line seen so far, one per line

Start-up prints "READY raw=<port>". When stdin is a pipe, the peer exits
when it reaches end-of-file there.
"""

import socket
import sys
import threading
import time

LOCK = threading.Lock()
SEEN = []


def body(n):
    return bytes(i % 251 for i in range(n))


def header(status, fields):
    lines = [f"HTTP/1.1 {status}"] + [f"{k}: {v}" for k, v in fields]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii")


def read_request(conn, pending):
    while b"\r\n\r\n" not in pending:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        pending += chunk
    head, rest = pending.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), rest


def answer(conn, path):
    """Answers one request; False when the connection is to be closed."""
    parts = path.strip("/").split("/")
    kind = parts[0]
    n = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
    if kind == "ok":
        conn.sendall(header("200 OK", [("Content-Length", n)]) + body(n))
        return True
    if kind == "close":
        conn.sendall(header("200 OK", [("Content-Length", n), ("Connection", "close")]) + body(n))
        return False
    if kind == "split":
        data = header("200 OK", [("Server", "raw"), ("Content-Length", n)]) + body(n)
        cuts = [7, 20, 33, len(data) - n - 1, len(data) - n // 2]
        last = 0
        for cut in sorted(set(c for c in cuts if 0 < c < len(data))):
            conn.sendall(data[last:cut])
            last = cut
            time.sleep(0.05)
        conn.sendall(data[last:])
        return True
    if kind == "lower":
        conn.sendall(f"HTTP/1.1 200 OK\r\ncontent-length:    {n}  \r\n\r\n".encode("ascii") + body(n))
        return True
    if kind == "nolength":
        conn.sendall(b"HTTP/1.1 200 OK\r\n\r\n" + body(n))
        return False
    if kind == "early":
        conn.sendall(header("200 OK", [("Content-Length", n)]) + body(n // 2))
        return False
    if kind == "slow":
        conn.sendall(header("200 OK", [("Content-Length", n)]))
        data = body(n)
        for i in range(0, n, 64):
            conn.sendall(data[i:i + 64])
            time.sleep(0.02)
        return True
    if kind == "stall":
        conn.sendall(header("200 OK", [("Content-Length", 10)]))
        time.sleep(3600)
        return False
    if kind == "status":
        text = b"status body"
        conn.sendall(header(f"{n} Whatever", [("Content-Length", len(text))]) + text)
        return True
    if kind == "garbage":
        conn.sendall(b"SOMETHING ELSE\r\n\r\n")
        return False
    if kind == "chunked":
        conn.sendall(header("200 OK", [("Transfer-Encoding", "chunked")]) + b"5\r\nhello\r\n0\r\n\r\n")
        return False
    if kind == "huge":
        conn.sendall(header("200 OK", [("Content-Length", 60000000)]))
        time.sleep(1)
        return False
    if kind == "flood":
        conn.sendall(b"HTTP/1.1 200 OK\r\n")
        line = b"X-Pad: " + b"p" * 1000 + b"\r\n"
        try:
            for _ in range(1500):
                conn.sendall(line)
        except OSError:
            pass
        return False
    if kind in ("count", "requests"):
        with LOCK:
            seen = SEEN[:-1]
        text = (str(len(seen)) if kind == "count" else "\n".join(seen)).encode("utf-8")
        conn.sendall(header("200 OK", [("Content-Length", len(text))]) + text)
        return True
    text = b"not found"
    conn.sendall(header("404 Not Found", [("Content-Length", len(text))]) + text)
    return True


def serve(conn):
    pending = b""
    try:
        while True:
            head, pending = read_request(conn, pending)
            if head is None:
                return
            line = head.split("\r\n", 1)[0]
            with LOCK:
                SEEN.append(head.replace("\r\n", " | "))
            target = line.split(" ")[1] if len(line.split(" ")) > 1 else "/"
            # An absolute url in the request line: its path decides.
            if "://" in target:
                target = "/" + target.split("://", 1)[1].split("/", 1)[-1]
            if not answer(conn, target):
                return
    except OSError:
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)

    def accept():
        while True:
            conn, _ = srv.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print(f"READY raw={srv.getsockname()[1]}", flush=True)
    if not sys.stdin.isatty():
        sys.stdin.buffer.read()
    else:
        threading.Event().wait()


if __name__ == "__main__":
    main()

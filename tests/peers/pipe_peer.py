#!/usr/bin/env python3
"""The hall's end of the local message pipe, for tests: a Unix-domain stream
socket at a given path, speaking the framed, enciphered wire format:

  frame   = u32 L | u32 L ^ MASK (or 0) | u32 0 | L bytes of cipher text (LE)
  payload = i32 cmd | i32 D | D bytes | (i32 0 when the client sends)
  the first payload from the client is the greeting's bytes alone.

Usage: pipe_peer.py SOCKET_PATH KEY MASK
Prints "READY control=<port>". Control commands (one JSON line each):
  {"op": "received"}  -> {"greeting": hex or null, "messages": [{"cmd", "data", "trailer"}], "errors": [...]}
  {"op": "send", "cmd": N, "data": hex, "fault": F}  sends one message, where F is one of
      none, check0 (check word 0), bad_check, short (L=8), long (L=65537),
      mid (head and half the body, then close), head_only (head, then silence),
      bad_tail (a damaged last block), big_d (D larger than the data)
  {"op": "close"}  closes the client's connection
  {"op": "wait_client", "timeout": s} -> {"connected": bool}
"""

import json
import os
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracles"))
import tea_oracle  # noqa: E402

ROUNDS = 16
LOCK = threading.Lock()
STATE = {"conn": None, "greeting": None, "messages": [], "errors": []}


def encrypt(key, data):
    f = (len(data) + 10) % 8
    f = 8 - f if f else 0
    stream = bytes([0x48 | f]) + b"\x4f" * (f + 2) + data + bytes(7)
    return tea_oracle.chain(ROUNDS, key, stream)


def decipher_block(key, data):
    k = struct.unpack(">4I", key[:16])
    y, z = struct.unpack(">2I", data)
    s = (0x9E3779B9 * ROUNDS) & 0xFFFFFFFF
    for _ in range(ROUNDS):
        z = (z - ((((y << 4) & 0xFFFFFFFF) + k[2]) ^ (y + s) ^ ((y >> 5) + k[3]))) & 0xFFFFFFFF
        y = (y - ((((z << 4) & 0xFFFFFFFF) + k[0]) ^ (z + s) ^ ((z >> 5) + k[1]))) & 0xFFFFFFFF
        s = (s - 0x9E3779B9) & 0xFFFFFFFF
    return struct.pack(">2I", y, z)


def decrypt(key, data):
    out = b""
    pre_x = bytes(8)
    pre_c = bytes(8)
    for i in range(0, len(data), 8):
        c = data[i:i + 8]
        x = decipher_block(key, tea_oracle.xor(c, pre_x))
        out += tea_oracle.xor(x, pre_c)
        pre_x, pre_c = x, c
    f = out[0] & 7
    if out[-7:] != bytes(7):
        raise ValueError("tail")
    return out[3 + f:len(out) - 7]


def read_exact(conn, n):
    buf = b""
    while len(buf) < n:
        try:
            chunk = conn.recv(n - len(buf))
        except OSError:  # the client went away or the test closed the link
            return None
        if not chunk:
            return None
        buf += chunk
    return buf


def serve_client(conn, key, mask):
    while True:
        head = read_exact(conn, 12)
        if head is None:
            return
        length, check, zero = struct.unpack("<iII", head)
        if check not in (0, (length ^ mask) & 0xFFFFFFFF) or zero != 0:
            STATE["errors"].append("bad head")
        body = read_exact(conn, length)
        if body is None:
            return
        plain = decrypt(key, body)
        with LOCK:
            if STATE["greeting"] is None:
                STATE["greeting"] = plain.hex()
                continue
            cmd, d = struct.unpack("<iI", plain[:8])
            data = plain[8:8 + d]
            trailer = plain[8 + d:].hex()
            STATE["messages"].append({"cmd": cmd, "data": data.hex(), "trailer": trailer})


def frame(key, mask, cmd, data, fault):
    payload = struct.pack("<iI", cmd, len(data) + (100 if fault == "big_d" else 0)) + data
    body = bytearray(encrypt(key, payload))
    if fault == "bad_tail":
        body[-1] ^= 1
    length = len(body)
    check = 0 if fault == "check0" else (length ^ mask) & 0xFFFFFFFF
    if fault == "bad_check":
        check ^= 0x10
    if fault == "short":
        length, check = 8, (8 ^ mask) & 0xFFFFFFFF
    if fault == "long":
        length, check = 65537, (65537 ^ mask) & 0xFFFFFFFF
    return struct.pack("<iII", length, check, 0) + bytes(body)


def control(sock, key, mask):
    f = sock.makefile("rw")
    for line in f:
        cmd = json.loads(line)
        op = cmd["op"]
        answer = {"ok": True}
        # The client's connect can return before this end has accepted it.
        end = time.time() + 5
        while op in ("send", "close") and STATE["conn"] is None and time.time() < end:
            time.sleep(0.01)
        conn = STATE["conn"]
        if op == "received":
            with LOCK:
                answer = {"greeting": STATE["greeting"], "messages": STATE["messages"], "errors": STATE["errors"]}
        elif op == "wait_client":
            end = time.time() + cmd.get("timeout", 5)
            while STATE["conn"] is None and time.time() < end:
                time.sleep(0.01)
            answer = {"connected": STATE["conn"] is not None}
        elif op == "send" and conn is not None:
            data = frame(key, mask, cmd.get("cmd", 0), bytes.fromhex(cmd.get("data", "")), cmd.get("fault", "none"))
            if cmd.get("fault") == "mid":
                conn.sendall(data[:12 + (len(data) - 12) // 2])
                conn.shutdown(socket.SHUT_RDWR)
            elif cmd.get("fault") == "head_only":
                conn.sendall(data[:12])
            else:
                conn.sendall(data)
        elif op == "close" and conn is not None:
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
        f.write(json.dumps(answer) + "\n")
        f.flush()


def main():
    path, key, mask = sys.argv[1], sys.argv[2].encode("ascii"), int(sys.argv[3])
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
    ctl = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ctl.bind(("127.0.0.1", 0))
    ctl.listen(4)
    print(f"READY control={ctl.getsockname()[1]}", flush=True)

    def accept_clients():
        while True:
            conn, _ = server.accept()
            STATE["conn"] = conn
            threading.Thread(target=serve_client, args=(conn, key, mask), daemon=True).start()

    def accept_control():
        while True:
            s, _ = ctl.accept()
            threading.Thread(target=control, args=(s, key, mask), daemon=True).start()

    threading.Thread(target=accept_clients, daemon=True).start()
    threading.Thread(target=accept_control, daemon=True).start()
    sys.stdin.read()  # ends with the test process
    os.unlink(path)


main()

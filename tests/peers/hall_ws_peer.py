#!/usr/bin/env python3
"""The game hall's local WebSocket service, for tests (python3-websockets).

Serves ws://127.0.0.1:<port>/websocket/<openid> and records every text frame a
client sends. Prints "READY ws=<port> control=<port>". Control commands (one
JSON line each, one JSON answer line):
  {"op": "received"}          -> {"messages": [{"path", "text"}], "connections": n, "open": n}
  {"op": "wait", "connections": n, "messages": n, "timeout": s}
                               waits until at least that many connections were
                               accepted (and one is open) and messages came in
  {"op": "send", "text": t}    a text frame to every open client
  {"op": "close", "reason": r} the closing handshake (code 1000) with every client
  {"op": "big", "bytes": n}    a text frame of n bytes to every open client
  {"op": "garbage"}            raw bytes that are no valid frame (reserved opcode)
  {"op": "refuse", "on": b}    later upgrades are answered 403
  {"op": "slow", "seconds": s} later upgrades wait that long before answering
"""

import asyncio
import http
import json
import os
import socket
import sys
import threading
import time

try:
    import websockets
except ImportError:  # an interpreter other than Debian's: use Debian's module
    sys.path.append("/usr/lib/python3/dist-packages")
    import websockets

LOCK = threading.Lock()
STATE = {"messages": [], "connections": 0, "clients": set(), "refuse": False, "slow": 0.0}
LOOP = asyncio.new_event_loop()


async def process_request(path, headers):
    if STATE["slow"]:
        await asyncio.sleep(STATE["slow"])
    if STATE["refuse"]:
        return (http.HTTPStatus.FORBIDDEN, [("Content-Type", "text/plain")], b"refused\n")
    return None


async def serve(ws, path=None):
    with LOCK:
        STATE["connections"] += 1
        STATE["clients"].add(ws)
    try:
        async for message in ws:
            text = message if isinstance(message, str) else message.decode("utf-8", "replace")
            with LOCK:
                STATE["messages"].append({"path": ws.path, "text": text})
    except websockets.ConnectionClosed:
        pass
    finally:
        with LOCK:
            STATE["clients"].discard(ws)


def clients():
    with LOCK:
        return list(STATE["clients"])


async def send_all(text):
    for ws in clients():
        await ws.send(text)


async def close_all(reason):
    for ws in clients():
        await ws.close(code=1000, reason=reason)


async def garbage_all():
    for ws in clients():
        ws.transport.write(b"\x83\x00")  # opcode 3 is reserved


def run(coro):
    asyncio.run_coroutine_threadsafe(coro, LOOP).result(10)


def control(sock):
    f = sock.makefile("rw")
    for line in f:
        cmd = json.loads(line)
        op = cmd["op"]
        answer = {"ok": True}
        if op == "received":
            with LOCK:
                answer = {"messages": list(STATE["messages"]), "connections": STATE["connections"],
                          "open": len(STATE["clients"])}
        elif op == "wait":
            end = time.time() + cmd.get("timeout", 5)
            want_c, want_m = cmd.get("connections", 0), cmd.get("messages", 0)
            while time.time() < end:
                with LOCK:
                    done = (STATE["connections"] >= want_c and len(STATE["messages"]) >= want_m
                            and (want_c == 0 or STATE["clients"]))
                if done:
                    break
                time.sleep(0.01)
            with LOCK:
                answer = {"ok": bool(done), "connections": STATE["connections"],
                          "messages": len(STATE["messages"])}
        elif op == "send":
            run(send_all(cmd["text"]))
        elif op == "close":
            run(close_all(cmd.get("reason", "bye")))
        elif op == "big":
            run(send_all("x" * cmd["bytes"]))
        elif op == "garbage":
            run(garbage_all())
        elif op == "refuse":
            STATE["refuse"] = bool(cmd.get("on", True))
        elif op == "slow":
            STATE["slow"] = float(cmd.get("seconds", 0))
        f.write(json.dumps(answer) + "\n")
        f.flush()


def main():
    asyncio.set_event_loop(LOOP)
    server = LOOP.run_until_complete(
        websockets.serve(serve, "127.0.0.1", 0, process_request=process_request, max_size=None))
    ws_port = server.sockets[0].getsockname()[1]
    ctl = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ctl.bind(("127.0.0.1", 0))
    ctl.listen(4)

    def accept_control():
        while True:
            s, _ = ctl.accept()
            threading.Thread(target=control, args=(s,), daemon=True).start()

    def watch_stdin():
        sys.stdin.read()  # ends with the test process
        os._exit(0)

    threading.Thread(target=accept_control, daemon=True).start()
    threading.Thread(target=watch_stdin, daemon=True).start()
    print(f"READY ws={ws_port} control={ctl.getsockname()[1]}", flush=True)
    LOOP.run_forever()


main()

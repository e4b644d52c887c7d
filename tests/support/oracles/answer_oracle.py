#!/usr/bin/env python3
"""Builds encoded server answers with Python's base64, from the layout:
outer = digit N + base64(inner with "=" written "|") + N filler characters;
inner = M filler characters + base64(json with "=" written "|") + digit M.
Reads lines "N M FILLER JSON" from stdin (FILLER repeated as needed) and
prints one encoded answer per line. Lines "b64 HEX" print the standard
Base64 of the bytes; "unb64 TEXT" print the hex of the decoded bytes.
"""
import base64
import sys


def encode(n, m, filler, json_text):
    body = base64.b64encode(json_text.encode("utf-8")).decode("ascii").replace("=", "|")
    inner = (filler * m)[:m] + body + str(m)
    outer_body = base64.b64encode(inner.encode("utf-8")).decode("ascii").replace("=", "|")
    return str(n) + outer_body + (filler * n)[:n]


for line in sys.stdin:
    line = line.rstrip("\n")
    if not line:
        continue
    kind, _, rest = line.partition(" ")
    if kind == "b64":
        print(base64.b64encode(bytes.fromhex(rest)).decode("ascii"))
    elif kind == "unb64":
        print(base64.b64decode(rest, validate=True).hex())
    else:
        m, filler, json_text = rest.split(" ", 2)
        print(encode(int(kind), int(m), filler, json_text))

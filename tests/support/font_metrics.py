#!/usr/bin/env python3
"""Unhinted metrics of one line of text, read straight from a TrueType file's
tables (cmap format 4, hmtx, loca, glyf): the sum of the advances and the ink
box of the glyph outlines, in pixels at the given size.

usage: font_metrics.py FONT PIXELS TEXT
prints: advance xmin xmax ymin ymax
"""
import struct
import sys


def tables(data):
    count = struct.unpack_from(">H", data, 4)[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        out[tag.decode("latin-1")] = (offset, length)
    return out


def cmap4(data, t):
    base = t["cmap"][0]
    n = struct.unpack_from(">H", data, base + 2)[0]
    for i in range(n):
        pid, eid, off = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
        sub = base + off
        if pid == 3 and eid == 1 and struct.unpack_from(">H", data, sub)[0] == 4:
            break
    else:
        raise SystemExit("no Unicode BMP cmap")
    segs = struct.unpack_from(">H", data, sub + 6)[0] // 2
    ends = struct.unpack_from(">%dH" % segs, data, sub + 14)
    starts = struct.unpack_from(">%dH" % segs, data, sub + 16 + 2 * segs)
    deltas = struct.unpack_from(">%dh" % segs, data, sub + 16 + 4 * segs)
    range_at = sub + 16 + 6 * segs
    ranges = struct.unpack_from(">%dH" % segs, data, range_at)

    def glyph(cp):
        for s in range(segs):
            if starts[s] <= cp <= ends[s]:
                if ranges[s] == 0:
                    return (cp + deltas[s]) & 0xFFFF
                at = range_at + 2 * s + ranges[s] + 2 * (cp - starts[s])
                g = struct.unpack_from(">H", data, at)[0]
                return (g + deltas[s]) & 0xFFFF if g else 0
        return 0

    return glyph


def main():
    path, px, text = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    data = open(path, "rb").read()
    t = tables(data)
    head = t["head"][0]
    upem = struct.unpack_from(">H", data, head + 18)[0]
    long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
    metrics = struct.unpack_from(">H", data, t["hhea"][0] + 34)[0]
    hmtx, loca, glyf = t["hmtx"][0], t["loca"][0], t["glyf"][0]
    glyph = cmap4(data, t)

    def advance(g):
        return struct.unpack_from(">H", data, hmtx + 4 * min(g, metrics - 1))[0]

    def box(g):
        if long_loca:
            a, b = struct.unpack_from(">II", data, loca + 4 * g)
        else:
            a, b = (2 * v for v in struct.unpack_from(">HH", data, loca + 2 * g))
        if a == b:
            return None
        return struct.unpack_from(">hhhh", data, glyf + a + 2)

    pen, ink = 0, None
    for ch in text:
        g = glyph(ord(ch))
        if g == 0:
            continue
        b = box(g)
        if b:
            x0, y0, x1, y1 = pen + b[0], b[1], pen + b[2], b[3]
            ink = (x0, y0, x1, y1) if ink is None else (min(ink[0], x0), min(ink[1], y0), max(ink[2], x1), max(ink[3], y1))
        pen += advance(g)
    s = px / upem
    ink = ink or (0, 0, 0, 0)
    print("%.6f %.6f %.6f %.6f %.6f" % (pen * s, ink[0] * s, ink[2] * s, ink[1] * s, ink[3] * s))


main()

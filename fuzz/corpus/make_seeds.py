#!/usr/bin/env python3
"""Writes the checked-in seed inputs of the fuzz targets (fuzz/corpus/<name>/)
with Python's own zipfile, lzma and json, so they do not come from the code
under test. Run from anywhere; it rewrites the seed files it owns."""
import io
import json
import lzma
import os
import shutil
import stat
import struct
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def put(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def frame(serial, msg, body):
    return struct.pack("<III", serial, msg, len(body)) + body


def zip_bytes(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, data, kind in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            if kind == "dir":
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
            elif kind == "link":
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, data)
    return buf.getvalue()


def main():
    # frames: cap byte, seed byte, mode byte (packages / throwing callback / reset), stream
    stream = frame(1, 1000, b"hello") + frame(2, 1001, b"") + frame(3, 10099, bytes(300))
    for mode in range(8):
        put("frames", "stream-mode%d" % mode, bytes([0, 7, mode]) + stream)
    put("frames", "too-large", bytes([5, 3, 1]) + frame(1, 1, bytes(40)))
    put("frames", "strings", bytes([0, 1, 0]) + b"\x05hello\xff\x03\x00abc" + frame(9, 9, b"\xc3\xa9"))

    # lzma: what Python writes (end marker, unknown size), with a known size, damaged
    text = b"local function f() return 1 end\n" * 20
    alone = lzma.compress(text, format=lzma.FORMAT_ALONE)
    put("lzma", "python-alone", alone)
    known = bytearray(alone)
    known[5:13] = struct.pack("<Q", len(text))
    put("lzma", "known-size", bytes(known))
    put("lzma", "truncated", alone[: len(alone) // 2])
    put("lzma", "empty", lzma.compress(b"", format=lzma.FORMAT_ALONE))

    # zip: ordinary, folders, climbing names, a link, a script archive, a small bomb
    put("zip", "plain", zip_bytes([("a.txt", b"alpha", "file"), ("main.lua", b"print(1)", "file")]))
    put("zip", "folders", zip_bytes([("d/", b"", "dir"), ("d/e/b.txt", b"beta", "file")]))
    put("zip", "climb", zip_bytes([("../evil.txt", b"x", "file"), ("a/../../evil2.txt", b"y", "file")]))
    put("zip", "link", zip_bytes([("lnk", b"/tmp", "link"), ("lnk/x.txt", b"x", "file")]))
    put("zip", "bomb", zip_bytes([("z.bin", bytes(3 << 20), "file")]))
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "main.lua"), "w") as f:
            f.write("function main() end\n")
        if shutil.which("zip"):
            subprocess.run(["zip", "-q", "-P", "kq3&95!81b6073*W2&^47", "s.zip", "main.lua"], cwd=tmp, check=True)
            with open(os.path.join(tmp, "s.zip"), "rb") as f:
                put("zip", "password", f.read())

    # numbers: a, 0xFF, b, 0xFF, operation byte
    for i, (a, b, op) in enumerate([("123", "-456", 1), ("9223372036854775807", "1", 1),
                                    ("-9223372036854775808", "-1", 4), ("18446744073709551615", "0", 3),
                                    ("000120", "-0", 2), (" 42 ", "+7", 4),
                                    ("1" * 60, "-" + "9" * 45, 3), ("12x", "3", 1)]):
        put("numbers", "case%d" % i, a.encode() + b"\xff" + b.encode() + b"\xff" + bytes([op]))

    # settings: a local copy as written, damaged, nested, with a byte-order mark
    with open(os.path.join(ROOT, "demo", "txt", "data_game.json"), "rb") as f:
        put("settings", "demo", f.read())
    put("settings", "types", json.dumps({"b": True, "i": -7, "f": 1.5, "s": "\u4e2d", "n": None, "a": [1, {"x": []}]}))
    put("settings", "damaged", '{"bigVersion": 3, "half')
    put("settings", "array", "[1, 2]")
    put("settings", "nested", '{"d": ' + "[" * 300 + "]" * 300 + "}")
    put("settings", "bom", b"\xef\xbb\xbf" + b'{"k": "v"}')
    put("settings", "nul", b'1\x00 A][1, `')  # the reader stopped at the NUL

    # scene: the demo's scenes and a template with nested children
    for name in ("Main", "Login"):
        with open(os.path.join(ROOT, "demo", "scenes", name + ".json"), "rb") as f:
            put("scene", name, f.read())
    child = {"name": "leaf", "components": [{"type": "Light", "fields": {"color": [1, 0, 0]}}]}
    for _ in range(10):
        child = {"name": "n", "position": [1, 2, 3], "children": [child]}
    put("scene", "nested-template", json.dumps(child))
    put("scene", "too-deep", '{"objects": ' + "[" * 300 + "]" * 300 + "}")

    # bundle: the demo's bundle sources zipped as they are (close to the
    # container: manifest, object documents, scenes), and a hostile name
    for bundle in ("ui_login", "sce_town"):
        src = os.path.join(ROOT, "demo", "bundles", bundle)
        entries = []
        for folder, _, files in sorted(os.walk(src)):
            for fn in sorted(files):
                path = os.path.join(folder, fn)
                with open(path, "rb") as f:
                    entries.append((os.path.relpath(path, src), f.read(), "file"))
        put("bundle", bundle, zip_bytes(entries))
    put("bundle", "escape", zip_bytes([("manifest.json", b'{"format": "gamebundle"}', "file"),
                                       ("../x.json", b"{}", "file")]))


if __name__ == "__main__":
    main()

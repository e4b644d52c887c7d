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
import zlib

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

    # bundle: the demo's bundles as the packer writes them (they pass the
    # container and the manifest, so the fuzzer starts inside the object
    # documents), and a hostile name. The packer is the build's
    # (GAMEBUNDLE, else build/default's); without it the packed seeds stay.
    packer = os.environ.get("GAMEBUNDLE") or os.path.join(ROOT, "build", "default", "app", "gamebundle", "gamebundle")
    if os.access(packer, os.X_OK):
        for old in ("ui_login", "sce_town"):  # the zipped sources of before
            path = os.path.join(HERE, "bundle", old)
            if os.path.exists(path):
                os.remove(path)
        with tempfile.TemporaryDirectory() as tmp:
            for bundle in sorted(os.listdir(os.path.join(ROOT, "demo", "bundles"))):
                out = os.path.join(tmp, bundle + ".ab")
                subprocess.run([packer, "pack", os.path.join(ROOT, "demo", "bundles", bundle), out], check=True,
                               stdout=subprocess.DEVNULL)
                with open(out, "rb") as f:
                    put("bundle", bundle + ".ab", f.read())
                    # The same documents for the structure-aware target:
                    # manifest, NUL, objects.
                with zipfile.ZipFile(out) as z:
                    names = z.namelist()
                    if "manifest.json" in names and "objects.json" in names:
                        put("bundledoc", bundle, z.read("manifest.json") + b"\0" + z.read("objects.json"))
    put("bundle", "escape", zip_bytes([("manifest.json", b'{"format": "gamebundle"}', "file"),
                                       ("../x.json", b"{}", "file")]))
    put("bundledoc", "deep", '{"format": "gamebundle"}\0{"objects": ' + "[" * 300 + "]" * 300 + "}")

    # text: markup, every length of UTF-8, and ill-formed forms (overlong,
    # surrogates, past U+10FFFF, cut)
    put("text", "markup", "[ff0000]red[-] [url=shop]here[/url] [b]b[/b] [s]s[/s] 中文 \U0001F600".encode("utf-8"))
    put("text", "illformed", b"\xc1\x9burl=x] \xe0\x81\x9b \xed\xa0\x80 \xf4\x90\x80\x80 \xe4\xb8 \xf0\x9f\x98")

    # image: a small PNG (zlib here) and a JPEG when Pillow is there
    def png(w, h, rows):
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    put("image", "rgba.png", png(3, 2, b"".join(b"\x00" + bytes(range(y * 12, y * 12 + 12)) for y in range(2))))
    try:
        from PIL import Image
        buf = io.BytesIO()
        Image.new("RGB", (16, 8), (200, 30, 90)).save(buf, "JPEG", quality=80)
        put("image", "small.jpg", buf.getvalue())
    except ImportError:
        pass

    # font: the smallest Debian font the tests use, cut to its first 16 KiB
    # (the tables past it fail as they would in a damaged download)
    font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
    if os.path.exists(font):
        with open(font, "rb") as f:
            put("font", "dejavu-head.ttf", f.read(16 << 10))

    # wordlist: lines in UTF-8 and in UTF-16 with a byte-order mark
    words = "坏词\nab\r\n愛國\r  \n" + "x" * 300 + "\n"
    put("wordlist", "utf8", words.encode("utf-8"))
    put("wordlist", "utf16le", b"\xff\xfe" + words.encode("utf-16-le"))

    # hotfix: a version answer and a list with a "\\" name, no MD5 and a refused name
    put("hotfix", "list", "dir\\x.lua|1|0cc175b9c0f1b6a831c399e269772661\r\nnomd5.lua|3\n../up.lua|1|x\n")
    put("hotfix", "answer", "1|3KB|12,11|1||1")

    # subpackage: descriptor answers (a URL prefix, a path prefix, a field
    # that is no number) and list files (empty entries, refused names, the
    # list naming itself)
    put("subpackage", "descriptor", "1|1048576|http://127.0.0.1:8000/sub/|3|7|1")
    put("subpackage", "descriptor_path", "1|0|/cdn/sub/|12|40|2")
    put("subpackage", "descriptor_bad", "1|ten|/cdn/sub/|2|7|1")
    put("subpackage", "list", "ui_a.ab,models/hero.ab,,sounds/hit.zip,")
    put("subpackage", "list_refused", "a.ab,../escape.ab,/abs.ab,a/./b.ab,7_3.ab,c\\d.ab")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes bundle sources and hostile bundle containers for the bundle tests,
with the standard library only (zlib, wave, struct, zipfile), so the files
the engine reads come from code other than its own writer.

  bundle_fixtures.py source DIR    a source folder holding every asset kind,
                                   plus DIR/expected.json with the values
  bundle_fixtures.py hostile DIR   one container per refusal case
  bundle_fixtures.py damaged DIR   a good container cut at every field of its
                                   headers, and with each signature wrong
  bundle_fixtures.py resources DIR shipped images and fonts for Resources loads
  bundle_fixtures.py jpeg DIR      JPEG files written by Pillow (Debian's python3-pil),
                                   a source folder packing one, and DIR/expected.json
                                   with Pillow's own decoded RGB pixels (hex)
  bundle_fixtures.py refs DIR      source folders whose template fields refer to
                                   other objects: DIR/good and one per refusal
  bundle_fixtures.py bigpng DIR    a source folder packing one 512 x 512 PNG
  bundle_fixtures.py read FILE     prints {names, manifest, objects} of a
                                   container as JSON (zipfile's view)
"""

import json
import os
import random
import struct
import sys
import wave
import zipfile
import zlib


def png(path, w, h, color_type, pixel):
    channels = {0: 1, 2: 3, 6: 4}[color_type]
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)[:channels]) for x in range(w)) for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def ogg_page(serial, seq, granule, packet, header_type=0):
    segs = []
    n = len(packet)
    while n >= 255:
        segs.append(255)
        n -= 255
    segs.append(n)
    head = b"OggS" + struct.pack("<BBqIII", 0, header_type, granule, serial, seq, 0) + bytes([len(segs)]) + bytes(segs)
    return head + packet


def font_bytes():
    # sfnt header with two tables whose records lie inside the file.
    tables = [(b"head", b"\x00" * 54), (b"name", b"\x00" * 6)]
    header = struct.pack(">IHHHH", 0x00010000, len(tables), 32, 1, 0)
    offset = 12 + 16 * len(tables)
    recs, body = b"", b""
    for tag, data in tables:
        recs += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data
    return header + recs + body


def source(d):
    os.makedirs(d, exist_ok=True)
    png(os.path.join(d, "rgba.png"), 5, 3, 6, lambda x, y: (x * 50, y * 100, 7, 200))
    png(os.path.join(d, "rgb.png"), 4, 2, 2, lambda x, y: (10 + x, 20 + y, 30))
    with wave.open(os.path.join(d, "beep.wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\x01\x00\x02\x00" * 12000)  # 1.5 s
    ident = b"\x01vorbis" + struct.pack("<IBIiiiBB", 0, 1, 44100, 0, 128000, 0, 0xB8, 1)
    with open(os.path.join(d, "music.ogg"), "wb") as f:
        f.write(ogg_page(77, 0, 0, ident, 2) + ogg_page(77, 1, 44100 * 3, b"\x05" * 300, 4))
    with open(os.path.join(d, "font.ttf"), "wb") as f:
        f.write(font_bytes())
    with open(os.path.join(d, "story.txt"), "wb") as f:
        f.write("\ufeffOnce upon a time — ünïcode".encode("utf-8"))
    with open(os.path.join(d, "hero.json"), "w") as f:
        json.dump({"name": "Hero", "layer": 5, "tag": "Player", "position": [1, 2, 3],
                   "components": [{"type": "Light", "fields": {"intensity": 2.5}}],
                   "children": [{"name": "Weapon", "position": [0, 1, 0],
                                 "components": [{"type": "Camera", "fields": {"depth": 3}}]}]}, f)
    objects = [
        {"id": 1, "kind": "Template", "name": "Hero", "file": "hero.json"},
        {"id": 2, "kind": "Texture", "name": "rgba", "file": "rgba.png"},
        {"id": 3, "kind": "Texture", "name": "rgb", "file": "rgb.png"},
        {"id": 4, "kind": "Shader", "name": "Test/Lit", "renderQueue": 2450, "properties": ["_MainTex"]},
        {"id": 5, "kind": "Material", "name": "hero_mat", "shader": {"ref": 4}, "textures": {"_MainTex": {"ref": 2}},
         "floats": {"_Gloss": 0.25}, "colors": {"_Color": [1, 0.5, 0, 1]}},
        {"id": 6, "kind": "Font", "name": "ui_font", "file": "font.ttf"},
        {"id": 7, "kind": "AudioClip", "name": "beep", "file": "beep.wav"},
        {"id": 8, "kind": "AudioClip", "name": "music", "file": "music.ogg"},
        {"id": 9, "kind": "AnimationClip", "name": "attack", "length": 1.25, "frameRate": 24, "loop": True,
         "events": [{"time": 0.9, "function": "OnHit", "int": 2}, {"time": 0.1, "function": "OnStart", "string": "go"}]},
        {"id": 10, "kind": "TextAsset", "name": "story", "file": "story.txt"},
        {"id": 11, "kind": "Mesh", "name": "quad", "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
         "uv": [[0, 0], [1, 0], [1, 1], [0, 1]], "triangles": [0, 1, 2, 0, 2, 3]},
        {"id": 12, "kind": "DataAsset", "name": "hero_parts", "type": "AvatarPart",
         "fields": {"slot": "head", "ids": [3, 4]}},
    ]
    with open(os.path.join(d, "objects.json"), "w") as f:
        json.dump({"objects": objects}, f)
    with open(os.path.join(d, "manifest.json"), "w") as f:
        json.dump({"name": "every_kind", "kind": "asset", "main": 1}, f)
    expected = {
        "rgba": [[x * 50, y * 100, 7, 200] for y in range(3) for x in range(5)],
        "rgb": [[10 + x, 20 + y, 30] for y in range(2) for x in range(4)],
        "font": font_bytes().hex(),
        "story": open(os.path.join(d, "story.txt"), "rb").read().hex(),
    }
    with open(os.path.join(d, "expected.json"), "w") as f:
        json.dump(expected, f)


def manifest(**over):
    m = {"format": "gamebundle", "version": 1, "name": "hostile", "kind": "asset", "scenes": []}
    m.update(over)
    return json.dumps(m)


def objects(*objs):
    return json.dumps({"objects": list(objs)})


TEMPLATE = {"id": 1, "kind": "Template", "name": "T", "object": {"name": "T"}}


def write(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            z.writestr(name, data)


def write_stored(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in entries:
            z.writestr(name, data)


def write_deflated(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)


def hostile(d):
    os.makedirs(d, exist_ok=True)
    good = [("manifest.json", manifest(main={"id": 1, "kind": "Template"})), ("objects.json", objects(TEMPLATE))]
    write(os.path.join(d, "good.ab"), good)
    data = open(os.path.join(d, "good.ab"), "rb").read()
    with open(os.path.join(d, "truncated.ab"), "wb") as f:
        f.write(data[: len(data) - 30])
    write(os.path.join(d, "dotdot.ab"), good + [("../evil.txt", "x")])
    write(os.path.join(d, "absolute.ab"), good + [("/tmp/evil.txt", "x")])
    write(os.path.join(d, "backslash.ab"), good + [("data\\..\\evil.txt", "x")])
    write(os.path.join(d, "duplicate_id.ab"), [good[0], ("objects.json", objects(TEMPLATE, dict(TEMPLATE, name="U")))])
    write(os.path.join(d, "unknown_type.ab"), [good[0], ("objects.json", objects(
        {"id": 1, "kind": "Template", "name": "T", "object": {"name": "T", "components": [{"type": "NoSuchType"}]}}))])
    write(os.path.join(d, "unknown_kind.ab"), [good[0], ("objects.json", objects(dict(TEMPLATE, kind="Spell")))])
    write(os.path.join(d, "wrong_main_kind.ab"), [("manifest.json", manifest(main={"id": 1, "kind": "Texture"})), good[1]])
    write(os.path.join(d, "dangling_main.ab"), [("manifest.json", manifest(main={"id": 9, "kind": "Template"})), good[1]])
    write(os.path.join(d, "dangling_ref.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Material", "name": "M", "shader": {"ref": 40}}))])
    write(os.path.join(d, "wrong_ref_kind.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Material", "name": "M", "textures": {"_MainTex": {"ref": 1}}}))])
    write(os.path.join(d, "short_pixels.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "X", "width": 64, "height": 64, "format": "RGBA32",
                   "pixels": "data/2.pixels"})), ("data/2.pixels", b"\x00" * 100)])
    write(os.path.join(d, "huge_texture.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "X", "width": 1000000, "height": 1000000, "format": "RGBA32",
                   "pixels": "data/2.pixels"})), ("data/2.pixels", b"\x00" * 4)])
    write(os.path.join(d, "bad_version.ab"), [("manifest.json", manifest(version=99)), good[1]])
    write(os.path.join(d, "not_an_image.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "X", "image": "data/2.png"})), ("data/2.png", b"GIF89a....")])
    # A declared size far past the caps: patch the central directory's
    # uncompressed size of the stored entry.
    write(os.path.join(d, "huge_size.ab"), good + [("data/big.bin", b"\x00" * 16)])
    raw = bytearray(open(os.path.join(d, "huge_size.ab"), "rb").read())
    cd = raw.rfind(b"PK\x01\x02")
    struct.pack_into("<I", raw, cd + 24, 0xFFFFFF00)
    struct.pack_into("<I", raw, raw.rfind(b"PK\x03\x04") + 22, 0xFFFFFF00)
    open(os.path.join(d, "huge_size.ab"), "wb").write(bytes(raw))
    # A stored pixel entry with one byte changed after writing: its CRC no
    # longer matches.
    pixels = bytes(range(16))
    write_stored(os.path.join(d, "corrupt_pixels.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "X", "width": 2, "height": 2, "format": "RGBA32",
                   "pixels": "data/2.pixels"})), ("data/2.pixels", pixels)])
    raw = bytearray(open(os.path.join(d, "corrupt_pixels.ab"), "rb").read())
    raw[raw.find(pixels) + 5] ^= 0xFF
    open(os.path.join(d, "corrupt_pixels.ab"), "wb").write(bytes(raw))
    # A 1 MB stored pixel entry, whole and with one byte changed near its end.
    big = bytes((i * 7 + (i >> 9)) & 0xFF for i in range(512 * 512 * 4))
    big_entries = [("manifest.json", manifest(main={"id": 2, "kind": "Texture"})), ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "Big", "width": 512, "height": 512, "format": "RGBA32",
                   "pixels": "data/2.pixels"})), ("data/2.pixels", big)]
    write_stored(os.path.join(d, "big_pixels.ab"), big_entries)
    raw = bytearray(open(os.path.join(d, "big_pixels.ab"), "rb").read())
    raw[raw.find(big) + len(big) - 1000] ^= 0x01
    open(os.path.join(d, "big_corrupt.ab"), "wb").write(bytes(raw))
    with open(os.path.join(d, "not_a_zip.ab"), "wb") as f:
        f.write(b"this is not a container at all")
    # Documents nested far past any real one, in the manifest and in an
    # object's field (copied and walked when the template is built).
    deep = "[" * 50000 + "]" * 50000
    deep_manifest = manifest(main={"id": 1, "kind": "Template"})[:-1] + ', "extra": ' + deep + "}"
    write(os.path.join(d, "deep_manifest.ab"), [("manifest.json", deep_manifest), good[1]])
    deep_template = ('{"id": 2, "kind": "Template", "name": "D", "object": {"name": "D", "components": '
                     '[{"type": "Light", "x": ' + deep + "}]}}")
    write(os.path.join(d, "deep_objects.ab"), [good[0], ("objects.json", objects(TEMPLATE)[:-2] + ", " + deep_template + "]}")])

    # Zeros that deflate about a thousandfold: one large entry, and entries
    # each below the floor that only together pass it.
    write_deflated(os.path.join(d, "high_ratio.ab"), good + [("data/zeros.bin", b"\x00" * (8 << 20))])
    write_deflated(os.path.join(d, "high_ratio_total.ab"),
                   good + [("data/zeros%d.bin" % i, b"\x00" * (900 << 10)) for i in range(3)])
    # A deflated entry of 3 MB that declares 500 MiB (its ratio still below
    # the limit): read as far as it goes, never sized by what it declares.
    noise = random.Random(7).randbytes(3 << 20)
    write_deflated(os.path.join(d, "overdeclared.ab"), [good[0], ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "TextAsset", "name": "X", "data": "data/2.txt"})), ("data/2.txt", noise)])
    raw = bytearray(open(os.path.join(d, "overdeclared.ab"), "rb").read())
    struct.pack_into("<I", raw, raw.rfind(b"PK\x01\x02") + 24, 500 << 20)
    struct.pack_into("<I", raw, raw.rfind(b"PK\x03\x04") + 22, 500 << 20)
    open(os.path.join(d, "overdeclared.ab"), "wb").write(bytes(raw))
    # Twelve textures decoding one small PNG of 1024 x 1024 black pixels
    # (4 MiB each once decoded, 48 MiB together).
    side = 1024
    ihdr = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xFFFFFFFF)
    black = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
             chunk(b"IDAT", zlib.compress(b"\x00" * ((side * 4 + 1) * side), 9)) + chunk(b"IEND", b""))
    shared = [{"id": 2 + i, "kind": "Texture", "name": "T%d" % i, "image": "data/black.png"} for i in range(12)]
    write(os.path.join(d, "shared_png.ab"), [good[0], ("objects.json", objects(TEMPLATE, *shared)),
                                             ("data/black.png", black)])
    # Below the floor a high ratio is fine.
    write_deflated(os.path.join(d, "small_zeros.ab"), good + [("data/zeros.bin", b"\x00" * (512 << 10))])


def resources(d):
    # Pixel (x, y) of the RGBA image is (10 + 40x, 20 + 50y, 30 + 7xy, 255 - 10x - 20y).
    os.makedirs(os.path.join(d, "texture"), exist_ok=True)
    os.makedirs(os.path.join(d, "font"), exist_ok=True)
    rgba = lambda x, y: (10 + 40 * x, 20 + 50 * y, 30 + 7 * x * y, 255 - 10 * x - 20 * y)
    png(os.path.join(d, "texture", "rgba.png"), 3, 2, 6, rgba)
    # Found through the ".jpg" name; decoding goes by the bytes, not the name.
    png(os.path.join(d, "texture", "rgb.jpg"), 2, 3, 2, rgba)
    with open(os.path.join(d, "texture", "bad.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\nnot really")
    with open(os.path.join(d, "font", "sans.ttf"), "wb") as f:
        f.write(font_bytes())
    with open(os.path.join(d, "font", "serif.otf"), "wb") as f:
        f.write(b"OTTO" + font_bytes()[4:])
    with open(os.path.join(d, "font", "bad.ttf"), "wb") as f:
        f.write(b"not a font at all")


def jpeg(d):
    from PIL import Image  # only this command needs Pillow

    os.makedirs(d, exist_ok=True)
    w, h = 37, 23  # not multiples of the 8x8 and 16x16 blocks
    rgb = Image.new("RGB", (w, h))
    rgb.putdata([((x * 7) % 256, (y * 11) % 256, (x * y) % 256) for y in range(h) for x in range(w)])
    grey = Image.new("L", (w, h))
    grey.putdata([(x * 5 + y * 3) % 256 for y in range(h) for x in range(w)])
    files = {
        "photo.jpg": lambda p: rgb.save(p, "JPEG", quality=85),
        "photo444.jpg": lambda p: rgb.save(p, "JPEG", quality=95, subsampling=0),
        "progressive.jpg": lambda p: rgb.save(p, "JPEG", quality=70, progressive=True),
        "grey.jpg": lambda p: grey.save(p, "JPEG", quality=90),
    }
    expected = {}
    for name, save in files.items():
        path = os.path.join(d, name)
        save(path)
        with Image.open(path) as im:
            expected[name] = {"width": im.width, "height": im.height, "mode": im.mode,
                              "rgb": im.convert("RGB").tobytes().hex()}
    with open(os.path.join(d, "objects.json"), "w") as f:
        json.dump({"objects": [{"id": 1, "kind": "Texture", "name": "photo", "file": "photo.jpg"}]}, f)
    with open(os.path.join(d, "manifest.json"), "w") as f:
        json.dump({"name": "photo", "kind": "asset", "main": 1}, f)
    with open(os.path.join(d, "expected.json"), "w") as f:
        json.dump(expected, f)


def refs(d):
    # Button (main) refers to a texture, a material, its own child, another
    # template and a list of textures; Popup refers to its own root.
    def button(**fields):
        f = {"texture": {"ref": 2}, "material": {"ref": 3}, "target": {"ref": 101}, "prefab": {"ref": 4},
             "frames": [{"ref": 2}, {"ref": 5}]}
        f.update(fields)
        return {"name": "Button", "id": 100, "components": [{"type": "RefHolder", "fields": f}],
                "children": [{"name": "Label", "id": 101}]}

    def popup(**fields):
        f = {"target": {"ref": 4}, "texture": {"ref": 5}}
        f.update(fields)
        return {"name": "Popup", "components": [{"type": "Light"}, {"type": "RefHolder", "fields": f}]}

    cases = {
        "good": (button(), popup()),
        "wrong_kind": (button(texture={"ref": 3}), popup()),
        "wrong_kind_object": (button(target={"ref": 2}), popup()),
        "wrong_kind_in_list": (button(frames=[{"ref": 2}, {"ref": 6}]), popup()),
        "dangling": (button(texture={"ref": 77}), popup()),
        "other_template": (button(), popup(target={"ref": 101})),
        "no_such_field": (button(colour={"ref": 2}), popup()),
        "id_clash": (dict(button(), children=[{"name": "Label", "id": 2}]), popup()),
    }
    for name, (b, p) in cases.items():
        src = os.path.join(d, name)
        os.makedirs(src, exist_ok=True)
        png(os.path.join(src, "icon.png"), 2, 2, 6, lambda x, y: (200, x * 100, y * 100, 255))
        png(os.path.join(src, "icon2.png"), 3, 1, 2, lambda x, y: (x, 2, 3))
        with open(os.path.join(src, "button.json"), "w") as f:
            json.dump(b, f)
        objs = [
            {"id": 1, "kind": "Template", "name": "Button", "file": "button.json"},
            {"id": 2, "kind": "Texture", "name": "icon", "file": "icon.png"},
            {"id": 3, "kind": "Material", "name": "btn_mat", "shader": {"ref": 6}, "textures": {"_MainTex": {"ref": 2}}},
            {"id": 4, "kind": "Template", "name": "Popup", "object": p},
            {"id": 5, "kind": "Texture", "name": "icon2", "file": "icon2.png"},
            {"id": 6, "kind": "Shader", "name": "Refs/Unlit"},
        ]
        with open(os.path.join(src, "objects.json"), "w") as f:
            json.dump({"objects": objs}, f)
        with open(os.path.join(src, "manifest.json"), "w") as f:
            json.dump({"name": name, "kind": "asset", "main": 1}, f)
    # The dangling case as a container the packer never saw.
    write(os.path.join(d, "hostile_dangling.ab"), [
        ("manifest.json", manifest(name="refs_hostile", main={"id": 1, "kind": "Template"})),
        ("objects.json", objects({"id": 1, "kind": "Template", "name": "T", "object": {
            "name": "T", "components": [{"type": "RefHolder", "fields": {"frames": [{"ref": 1}, {"ref": 9}]}}]}}))])


def damaged(d):
    # Cuts at the start of every field of the first local header, of the
    # first central directory record and of the end record, and each of the
    # three signatures spoilt.
    os.makedirs(d, exist_ok=True)
    good = [("manifest.json", manifest(main={"id": 1, "kind": "Template"})), ("objects.json", objects(TEMPLATE))]
    path = os.path.join(d, "good.ab")
    write(path, good)
    data = open(path, "rb").read()
    end = data.rfind(b"PK\x05\x06")
    central = struct.unpack_from("<I", data, end + 16)[0]
    local_fields = [0, 4, 6, 8, 10, 12, 14, 18, 22, 26, 28, 30]
    central_fields = [0, 4, 6, 8, 10, 12, 14, 16, 20, 24, 28, 30, 32, 34, 36, 38, 42, 46]
    end_fields = [0, 4, 6, 8, 10, 12, 16, 20]
    cuts = sorted(set(local_fields + [central + f for f in central_fields] + [end + f for f in end_fields]))
    for n in cuts:
        with open(os.path.join(d, "cut_%04d.ab" % n), "wb") as f:
            f.write(data[:n])
    for name, at in (("local", 0), ("central", central), ("end", end)):
        with open(os.path.join(d, "magic_%s.ab" % name), "wb") as f:
            f.write(data[:at] + b"PK\x00\x00" + data[at + 4:])


def read(path):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        print(json.dumps({"names": z.namelist(), "bad": bad, "manifest": json.loads(z.read("manifest.json")),
                          "objects": json.loads(z.read("objects.json")) if "objects.json" in z.namelist() else None}))


def bigpng(d):
    # A 512 x 512 picture that PNG keeps small: the packed bundle should be
    # about the file's size, not the 1 MB of its pixels.
    os.makedirs(d, exist_ok=True)
    png(os.path.join(d, "big.png"), 512, 512, 6, lambda x, y: (x & 0xF0, y & 0xF0, 90, 255))
    with open(os.path.join(d, "manifest.json"), "w") as f:
        json.dump({"name": "big_png", "kind": "asset", "main": 1}, f)
    with open(os.path.join(d, "objects.json"), "w") as f:
        json.dump({"objects": [{"id": 1, "kind": "Texture", "name": "big", "file": "big.png"}]}, f)


def layouts(d):
    # Valid containers laid out as other zip writers do: an archive comment
    # (short, and long enough to push the directory out of a first read of
    # the file's end), a directory of many entries, and local headers with
    # long extra fields. Each holds the same 64 x 64 texture.
    os.makedirs(d, exist_ok=True)
    pixels = bytes((i * 13 + (i >> 8)) & 0xFF for i in range(64 * 64 * 4))
    docs = [("manifest.json", manifest(main={"id": 2, "kind": "Texture"}), zipfile.ZIP_DEFLATED), ("objects.json", objects(
        TEMPLATE, {"id": 2, "kind": "Texture", "name": "Tex", "width": 64, "height": 64, "format": "RGBA32",
                   "pixels": "data/2.pixels"}), zipfile.ZIP_DEFLATED)]
    extra = struct.pack("<HH", 0xCAFE, 196) + bytes(range(196))

    def bundle(name, comment=b"", filler=0, long_extra=False):
        with zipfile.ZipFile(os.path.join(d, name), "w") as z:
            for entry, data, method in docs + [("data/2.pixels", pixels, zipfile.ZIP_STORED)]:
                info = zipfile.ZipInfo(entry, date_time=(2020, 1, 2, 3, 4, 6))
                info.compress_type = method
                if long_extra:
                    info.extra = extra
                z.writestr(info, data)
            for i in range(filler):
                z.writestr("data/filler_%04d_%s.txt" % (i, "x" * 60), "f%d" % i)
            z.comment = comment

    bundle("plain.ab")
    bundle("short_comment.ab", comment=b"packed by another tool")
    bundle("long_comment.ab", comment=b"c" * 60000)
    bundle("many_entries.ab", filler=120)
    bundle("long_extra.ab", long_extra=True)
    with open(os.path.join(d, "pixels.bin"), "wb") as f:
        f.write(pixels)


if __name__ == "__main__":
    {"source": source, "hostile": hostile, "damaged": damaged, "resources": resources, "refs": refs, "jpeg": jpeg, "read": read,
     "bigpng": bigpng, "layouts": layouts}[sys.argv[1]](sys.argv[2])

#!/usr/bin/env python3
"""Independent encoder/decoder for the game-server wire format, built on
Python's struct and codecs. Reads one command per line on stdin and prints
one answer line per command:

  enc u8|i8|u16|i16|u32|i32|u64|i64 <decimal>    -> hex bytes
  enc f32|f64 <float text>                       -> hex bytes
  enc str <hex of the UTF-8 bytes>                -> hex bytes (length + text)
  enc size <n>                                    -> hex bytes
  enc send <serial> <id> <length>                 -> 10-byte header, hex
  enc recv <serial> <id> <length>                 -> 12-byte header, hex
  dec u8|...|i64|f32|f64 <hex>                    -> value (floats as repr)
  utf8 <hex>                                      -> hex of the decoded text (invalid -> U+FFFD)
  frames <seed> <count> <maxbody>                 -> stream hex, then one line per frame:
                                                     serial id bodyhex ('-' for empty)
"""
import random
import struct
import sys

INT_FORMATS = {"u8": "<B", "i8": "<b", "u16": "<H", "i16": "<h",
               "u32": "<I", "i32": "<i", "u64": "<Q", "i64": "<q"}
FLOAT_FORMATS = {"f32": ">f", "f64": ">d"}


def enc_text(raw):
    n = len(raw)
    if n <= 254:
        return struct.pack("<B", n) + raw
    return b"\xff" + struct.pack("<H", n) + raw


def enc_size(n):
    if n <= 254:
        return struct.pack("<B", n)
    if n <= 65534:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<I", n)


def encode(kind, args):
    if kind in INT_FORMATS:
        return struct.pack(INT_FORMATS[kind], int(args[0]))
    if kind in FLOAT_FORMATS:
        return struct.pack(FLOAT_FORMATS[kind], float(args[0]))
    if kind == "str":
        return enc_text(bytes.fromhex(args[0]) if args else b"")
    if kind == "size":
        return enc_size(int(args[0]))
    if kind == "send":
        return struct.pack("<IIH", int(args[0]), int(args[1]), int(args[2]))
    if kind == "recv":
        return struct.pack("<III", int(args[0]), int(args[1]), int(args[2]))
    raise ValueError("unknown kind " + kind)


def decode(kind, hexbytes):
    raw = bytes.fromhex(hexbytes)
    if kind in INT_FORMATS:
        return str(struct.unpack(INT_FORMATS[kind], raw)[0])
    if kind in FLOAT_FORMATS:
        return repr(struct.unpack(FLOAT_FORMATS[kind], raw)[0])
    raise ValueError("unknown kind " + kind)


def frames(seed, count, maxbody):
    rng = random.Random(seed)
    stream = bytearray()
    lines = []
    for _ in range(count):
        serial = rng.getrandbits(32)
        msg_id = rng.getrandbits(32)
        length = rng.choice([0, 0, 1, rng.randint(0, maxbody)])
        body = bytes(rng.getrandbits(8) for _ in range(length))
        stream += struct.pack("<III", serial, msg_id, length) + body
        lines.append("%d %d %s" % (serial, msg_id, body.hex() or "-"))
    return [stream.hex()] + lines


def main():
    out = []
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        cmd = parts[0]
        if cmd == "enc":
            out.append(encode(parts[1], parts[2:]).hex())
        elif cmd == "dec":
            out.append(decode(parts[1], parts[2]))
        elif cmd == "utf8":
            raw = bytes.fromhex(parts[1]) if len(parts) > 1 else b""
            out.append(raw.decode("utf-8", "replace").encode("utf-8").hex())
        elif cmd == "frames":
            out.extend(frames(int(parts[1]), int(parts[2]), int(parts[3])))
        else:
            raise ValueError("unknown command " + cmd)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Independent model of the hall pipe's cipher, from the published block
cipher and the chaining layout (header 0x48|f, f+2 bytes 0x4F, data, 7 zeros).

  tea_oracle.py block ROUNDS KEYHEX BLOCKHEX    -> one enciphered block
  tea_oracle.py encrypt ROUNDS KEYHEX DATAHEX   -> the chained cipher text
  tea_oracle.py chain ROUNDS KEYHEX STREAMHEX   -> chains a ready plain stream
Output: hex on one line.
"""
import struct
import sys

MASK = 0xFFFFFFFF
DELTA = 0x9E3779B9


def block(rounds, key, data):
    k = struct.unpack(">4I", key[:16])
    y, z = struct.unpack(">2I", data)
    s = 0
    for _ in range(rounds):
        s = (s + DELTA) & MASK
        y = (y + ((((z << 4) & MASK) + k[0]) ^ (z + s) ^ ((z >> 5) + k[1]))) & MASK
        z = (z + ((((y << 4) & MASK) + k[2]) ^ (y + s) ^ ((y >> 5) + k[3]))) & MASK
    return struct.pack(">2I", y, z)


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def chain(rounds, key, stream):
    assert len(stream) % 8 == 0
    out = b""
    pre_x = bytes(8)
    pre_c = bytes(8)
    for i in range(0, len(stream), 8):
        x = xor(stream[i:i + 8], pre_c)
        c = xor(block(rounds, key, x), pre_x)
        out += c
        pre_x, pre_c = x, c
    return out


def main():
    mode, rounds, key, data = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])
    if mode == "block":
        print(block(rounds, key, data).hex())
    elif mode == "encrypt":
        f = (len(data) + 10) % 8
        f = 8 - f if f else 0
        stream = bytes([0x48 | f]) + b"\x4f" * (f + 2) + data + bytes(7)
        print(chain(rounds, key, stream).hex())
    else:
        print(chain(rounds, key, data).hex())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reference results for the decimal-text arithmetic, from Python's own
integers. Reads one case per line from stdin, writes one result per line.

  big add|sub|mul|div|cmp A B    exact arithmetic; div prints "QUOTIENT REMAINDER"
  big gcd|coprime A B            positive A and B: math.gcd, and whether Euclid's
                                 remainders reach 1 (gcd 1, B not 1)
  i64 add|sub|mul|div A B        signed 64-bit, wrapping
  u64 add|sub|mul|div A B        unsigned 64-bit, wrapping; div as a double in %.15G

Division truncates toward zero; the remainder is |A| mod |B|. A zero divisor
prints ZERO (the callers substitute their own texts).
"""
import math
import sys

M64 = 1 << 64


def wrap_signed(v):
    v %= M64
    return v - M64 if v >= 1 << 63 else v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return -q if (a < 0) != (b < 0) else q


def big(op, a, b):
    if op == "add":
        return str(a + b)
    if op == "sub":
        return str(a - b)
    if op == "mul":
        return str(a * b)
    if op == "cmp":
        return "0" if a == b else ("1" if a > b else "2")
    if op == "gcd":
        return str(math.gcd(a, b))
    if op == "coprime":
        return "1" if math.gcd(a, b) == 1 and b != 1 else "0"
    if op == "div":
        if a == 0:
            return "0 0"
        if b == 0:
            return "ZERO"
        return "%d %d" % (trunc_div(a, b), abs(a) % abs(b))
    raise ValueError(op)


def i64(op, a, b):
    if op == "add":
        return str(wrap_signed(a + b))
    if op == "sub":
        return str(wrap_signed(a - b))
    if op == "mul":
        return str(wrap_signed(a * b))
    if op == "div":
        return "0" if b == 0 else str(wrap_signed(trunc_div(a, b)))
    raise ValueError(op)


def u64(op, a, b):
    if op == "add":
        return str((a + b) % M64)
    if op == "sub":
        return str((a - b) % M64)
    if op == "mul":
        return str((a * b) % M64)
    if op == "div":
        return "0" if b == 0 else format(float(a) / float(b), ".15G")
    raise ValueError(op)


def main():
    kinds = {"big": big, "i64": i64, "u64": u64}
    out = []
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        kind, op, a, b = parts
        out.append(kinds[kind](op, int(a), int(b)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

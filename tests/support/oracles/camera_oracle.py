#!/usr/bin/env python3
"""Camera placements from Python's math and scipy's rotations. One query per
line, one answer line each:

  follow TX TY TZ DIST PITCH UP
      The camera DIST behind the target along world forward (0, 0, 1),
      turned PITCH degrees about the world X axis through the target, looking
      at the target raised by UP. Prints its position, its Euler angles in
      degrees (X, Y, Z in [0, 360), the engine's order: Z, then X, then Y,
      about the fixed axes) and its up vector.
  euler EX EY EZ
      Prints the forward and the up vector of the rotation with those Euler
      angles in the engine's order.

The engine's axes are those of the formulas here (a rotation about X by a
positive angle turns +Y toward +Z); only the drawing convention differs.
"""
import math
import sys

from scipy.spatial.transform import Rotation


def engine_rotation(ex, ey, ez):
    # Z first, then X, then Y, about the fixed axes.
    return Rotation.from_euler("zxy", [ez, ex, ey], degrees=True)


def fmt(values):
    return " ".join("%.6f" % v for v in values)


def follow(tx, ty, tz, dist, pitch, up):
    offset = Rotation.from_euler("x", pitch, degrees=True).apply([0.0, 0.0, -dist])
    pos = [tx + offset[0], ty + offset[1], tz + offset[2]]
    look = [tx - pos[0], ty + up - pos[1], tz - pos[2]]
    n = math.sqrt(sum(c * c for c in look))
    f = [c / n for c in look]
    # Facing along f with no roll: yaw about Y, then pitch about X.
    ey = math.degrees(math.atan2(f[0], f[2])) % 360.0
    ex = math.degrees(-math.asin(max(-1.0, min(1.0, f[1])))) % 360.0
    r = engine_rotation(ex, ey, 0.0)
    assert all(abs(a - b) < 1e-9 for a, b in zip(r.apply([0, 0, 1]), f))
    return pos + [ex, ey, 0.0] + list(r.apply([0.0, 1.0, 0.0]))


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        args = [float(p) for p in parts[1:]]
        if parts[0] == "follow":
            print(fmt(follow(*args)))
        elif parts[0] == "euler":
            r = engine_rotation(*args)
            print(fmt(list(r.apply([0.0, 0.0, 1.0])) + list(r.apply([0.0, 1.0, 0.0]))))
        else:
            raise SystemExit("unknown query " + parts[0])


main()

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
  project MX MY MZ MEX MEY MEZ MFOV HX HY HZ HEX HEY HEZ HFOV ASPECT PX PY PZ
      A point P seen by a perspective camera M (position, Euler angles,
      vertical field of view) at its viewport point (0..1 across, and the
      distance in front), put back into the world through a second camera H
      at the same viewport point. Prints the viewport point and the world point.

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


def project(mx, my, mz, mex, mey, mez, mfov, hx, hy, hz, hex_, hey, hez, hfov, aspect, px, py, pz):
    m = engine_rotation(mex, mey, mez)
    c = m.inv().apply([px - mx, py - my, pz - mz])
    tm = math.tan(math.radians(mfov) / 2)
    vx = 0.5 + 0.5 * c[0] / (c[2] * tm * aspect)
    vy = 0.5 + 0.5 * c[1] / (c[2] * tm)
    vz = c[2]
    th = math.tan(math.radians(hfov) / 2)
    local = [(vx - 0.5) * 2 * vz * th * aspect, (vy - 0.5) * 2 * vz * th, vz]
    w = engine_rotation(hex_, hey, hez).apply(local)
    return [vx, vy, vz, hx + w[0], hy + w[1], hz + w[2]]


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        args = [float(p) for p in parts[1:]]
        if parts[0] == "follow":
            print(fmt(follow(*args)))
        elif parts[0] == "project":
            print(fmt(project(*args)))
        elif parts[0] == "euler":
            r = engine_rotation(*args)
            print(fmt(list(r.apply([0.0, 0.0, 1.0])) + list(r.apply([0.0, 1.0, 0.0]))))
        else:
            raise SystemExit("unknown query " + parts[0])


main()

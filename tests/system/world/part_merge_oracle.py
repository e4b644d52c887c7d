#!/usr/bin/env python3
"""Avatar parts and what merging them must give, written from the rules of
the merge rather than from the client's code:

- slots merge in the order they were first filled (a replaced slot keeps
  its place);
- each sub-mesh of each part becomes one sub-mesh of the result, in order;
- a part's vertices, weights and bind poses are taken once; its triangle
  indices move by the vertices taken before it and its bone indices by the
  bind poses taken before it;
- each bone name maps to the avatar's transform of that name, or to the
  root when the skeleton lacks it;
- one material per part.

Prints one JSON document: the skeleton, the parts, the order of requests,
and the expected arrays.
"""
import json
import random

rng = random.Random(35)
ROOT = "ava_merge"
SKELETON = ["Bip001", "Bip001 Pelvis", "Bip001 Spine1", "Bip001 Head", "Bone001", "Bip001 L Hand"]


def q(v):
    # Multiples of 1/4 are exact in single precision.
    return round(v * 4) / 4


def make_part(name, verts, submeshes, bones):
    vertices = [[q(rng.uniform(-2, 2)) for _ in range(3)] for _ in range(verts)]
    subs, tris = [], []
    for count in submeshes:
        start = len(tris)
        for _ in range(count):
            tris.extend(rng.randrange(verts) for _ in range(3))
        subs.append([start, count * 3])
    weights = []
    for _ in range(verts):
        idx = [rng.randrange(len(bones)) for _ in range(4)]
        w = [q(rng.uniform(0, 1)) for _ in range(4)]
        weights.append(idx + w)
    bindposes = []
    for _ in bones:
        m = [0.0] * 16
        for i in range(4):
            m[i * 5] = 1.0
        m[12], m[13], m[14] = (float(rng.randrange(-9, 10)) for _ in range(3))
        bindposes.append(m)
    return {"name": name, "vertices": vertices, "triangles": tris, "subMeshes": subs,
            "boneWeights": weights, "bindposes": bindposes, "bones": bones}


parts = {
    "body_1": make_part("body_1", 6, [2, 1], ["Bip001 Pelvis", "Bip001 Spine1", "Bip001 Head"]),
    "weapon_1": make_part("weapon_1", 3, [1], ["Bone001"]),
    "wing_1": make_part("wing_1", 4, [2], ["Bip001 Spine1", "Bip001 Ghost"]),
    "body_2": make_part("body_2", 5, [1, 1], ["Bip001 Pelvis", "Bip001 L Hand"]),
}
# (slot, part) in the order the scripts ask; body is replaced last.
requests = [["body", "body_1"], ["weapon", "weapon_1"], ["wing", "wing_1"], ["body", "body_2"]]

slots = []  # [slot, part] in first-fill order
for slot, part in requests:
    for entry in slots:
        if entry[0] == slot:
            entry[1] = part
            break
    else:
        slots.append([slot, part])

out = {"vertices": [], "triangles": [], "subMeshes": [], "boneWeights": [], "bindposes": [], "bones": [],
       "materials": []}
for slot, name in slots:
    p = parts[name]
    vbase, bbase = len(out["vertices"]), len(out["bindposes"])
    out["vertices"].extend(p["vertices"])
    for w in p["boneWeights"]:
        out["boneWeights"].append([i + bbase for i in w[:4]] + w[4:])
    out["bindposes"].extend(p["bindposes"])
    for start, count in p["subMeshes"]:
        out["subMeshes"].append([len(out["triangles"]), count])
        out["triangles"].extend(i + vbase for i in p["triangles"][start:start + count])
    out["bones"].extend(b if b in SKELETON else ROOT for b in p["bones"])
    out["materials"].append("mat_" + name)

print(json.dumps({"root": ROOT, "skeleton": SKELETON, "parts": parts, "requests": requests, "expected": out}))

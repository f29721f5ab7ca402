#!/usr/bin/env python3
"""Writes the sample character of the project: a figure of tubes, about 170
units tall as a Metasequoia model (samples/figure.mqo, two materials), and
1.7 units tall, the editor's working scale, as a Vesk document
(samples/figure.vko) with a skeleton of 18 joints, every
vertex bound to the joint of its limb, and two motions ("歩く", 48 frames,
and "手を振る", 32 frames).

Run from anywhere: python3 tools/make_sample.py"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "samples")
SIDES = 8
RINGS = 5

# name, parent, joint position, end of the limb, radius, material (0 skin, 1 cloth)
JOINTS = [
    ("Root", 0, (0, 0, 0), None, 0, 0),
    ("腰", 0, (0, 95, 0), (0, 110, 0), 13, 1),
    ("背骨", 1, (0, 110, 0), (0, 128, 0), 12, 1),
    ("胸", 2, (0, 128, 0), (0, 145, 0), 14, 1),
    ("首", 3, (0, 145, 0), (0, 152, 0), 4, 0),
    ("頭", 4, (0, 152, 0), (0, 172, 0), 9, 0),
    ("左肩", 3, (16, 142, 0), (30, 142, 0), 5, 1),
    ("左肘", 6, (30, 142, 0), (52, 142, 0), 4, 0),
    ("左手", 7, (52, 142, 0), (60, 142, 0), 3, 0),
    ("右肩", 3, (-16, 142, 0), (-30, 142, 0), 5, 1),
    ("右肘", 9, (-30, 142, 0), (-52, 142, 0), 4, 0),
    ("右手", 10, (-52, 142, 0), (-60, 142, 0), 3, 0),
    ("左腿", 1, (8, 95, 0), (8, 52, 0), 6, 1),
    ("左膝", 12, (8, 52, 0), (8, 8, 0), 5, 1),
    ("左足", 13, (8, 8, 0), (8, 2, 12), 4, 0),
    ("右腿", 1, (-8, 95, 0), (-8, 52, 0), 6, 1),
    ("右膝", 15, (-8, 52, 0), (-8, 8, 0), 5, 1),
    ("右足", 16, (-8, 8, 0), (-8, 2, 12), 4, 0),
]
# The document holds the figure at the editor's scale: its views move 200
# pixels per unit and code depth over 10 units, made for characters a few
# units tall.
DOC_SCALE = 0.01
MATERIALS = [("肌", (0.95, 0.78, 0.65)), ("服", (0.20, 0.35, 0.70))]


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


def tube(start, end, radius):
    """Rings of SIDES corners from start to end; quads between rings and a
    cap at each end. Returns (vertices, texture coordinates, faces as corner
    lists).

    The views cull counter-clockwise faces of the right-handed scene (the
    Direct3D view with D3DCULL_CCW, the OpenGL view with GL_CW in front), so
    every face goes clockwise as seen from outside: around the axis against
    the ring's turn on the walls, with it on the caps. The texture wraps once
    around the tube (u) and runs along it (v), one coordinate per vertex."""
    axis = norm(sub(end, start))
    helper = (0, 0, 1) if abs(axis[2]) < 0.9 else (1, 0, 0)
    u = norm(cross(axis, helper))
    v = cross(axis, u)
    vertices, uvs = [], []
    for r in range(RINGS + 1):
        t = r / RINGS
        centre = tuple(s + (e - s) * t for s, e in zip(start, end))
        for k in range(SIDES):
            a = 2 * math.pi * k / SIDES
            vertices.append(tuple(c + radius * (math.cos(a) * uu + math.sin(a) * vv) for c, uu, vv in zip(centre, u, v)))
            uvs.append((k / SIDES, t))
    faces = []
    for r in range(RINGS):
        for k in range(SIDES):
            a, b = r * SIDES + k, r * SIDES + (k + 1) % SIDES
            faces.append([a, a + SIDES, b + SIDES, b])
    last = RINGS * SIDES
    for k in range(1, SIDES - 1):
        faces.append([k, k + 1, 0])
        faces.append([last + k + 1, last + k, last])
    return vertices, uvs, faces


def build():
    # vertex: (pos, joint, uv); face: (corners, material); a corner's texture
    # coordinate has the index of its vertex.
    vertices, faces = [], []
    for jid, (_, _, pos, end, radius, material) in enumerate(JOINTS):
        if end is None:
            continue
        vs, uvs, fs = tube(pos, end, radius)
        base = len(vertices)
        vertices += [(p, jid, uv) for p, uv in zip(vs, uvs)]
        faces += [([base + i for i in f], material) for f in fs]
    return vertices, faces


def children(jid):
    return [c for c, j in enumerate(JOINTS) if j[1] == jid and c != jid]


def quat(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def walk_keys():
    """48 frames: legs and arms swing, the hips bob."""
    keys = {}
    for frame in (0, 12, 24, 36, 48):
        phase = math.sin(2 * math.pi * frame / 48)
        keys.setdefault(12, []).append((frame, (0, 0, 0), quat((1, 0, 0), 30 * phase)))
        keys.setdefault(15, []).append((frame, (0, 0, 0), quat((1, 0, 0), -30 * phase)))
        keys.setdefault(13, []).append((frame, (0, 0, 0), quat((1, 0, 0), -25 * max(0.0, -phase))))
        keys.setdefault(16, []).append((frame, (0, 0, 0), quat((1, 0, 0), -25 * max(0.0, phase))))
        keys.setdefault(6, []).append((frame, (0, 0, 0), quat((1, 0, 0), -25 * phase)))
        keys.setdefault(9, []).append((frame, (0, 0, 0), quat((1, 0, 0), 25 * phase)))
        keys.setdefault(1, []).append((frame, (0, 2 * abs(phase), 0), quat((0, 1, 0), 5 * phase)))
    return keys


def wave_keys():
    """32 frames: the right arm rises and the hand waves. A key of +a degrees
    turns the joint's points by -a about the axis (the editor's row-vector
    reading of the quaternion), so the right arm, along -X, rises with a
    positive angle about Z."""
    keys = {9: [], 10: [], 5: []}
    for frame in (0, 8, 16, 24, 32):
        raised = 0 if frame == 0 else 1
        keys[9].append((frame, (0, 0, 0), quat((0, 0, 1), 70 * raised)))
        keys[10].append((frame, (0, 0, 0), quat((0, 0, 1), (40 if frame % 16 else 10) * raised)))
        keys[5].append((frame, (0, 0, 0), quat((0, 0, 1), -8 * raised)))
    return keys


def f6(x):
    return "%.6f" % x


def d6(x):
    """A length of the document, at the editor's scale."""
    return f6(x * DOC_SCALE)


def write_vko(path, vertices, faces):
    out = []
    put = out.append
    put("Vesk Object format V00.70 ASCII \n\n")
    put("Joint {\n\tRootJoint 0 ; \n\tJointNum %d ; \n" % len(JOINTS))
    for jid, (name, parent, pos, _, radius, _) in enumerate(JOINTS):
        put("\tJoint %d {\n" % jid)
        put('\t\tName "%s" ; \n' % name)
        put("\t\tJointType Bone ; \n")
        put("\t\tJTYPE_Bone_Range(%s) ; \n" % d6(max(radius * 2.5, 5.0) if jid else 0.0))
        put("\t\tOriginPos(%s %s %s) ; \n" % tuple(d6(c) for c in pos))
        put("\t\tOriginRot(0.000000 0.000000 0.000000 1.000000) ; \n")
        put("\t\tRotType Ball; \n")
        put("\t\tUserID 0 ; \n")
        put("\t\tParentID %d ; \n" % parent)
        kids = children(jid)
        put("\t\tChildID %d {\n" % len(kids))
        for i, k in enumerate(kids):
            put("\t\t\t(%d) %d ; \n" % (i, k))
        put("\t\t}\n\t}\n")
    put("}\n\n")
    put('Mesh "figure" {\n')
    put("\tVertexes %d {\n" % len(vertices))
    for (p, joint, _) in vertices:
        put("\t\t Vec (%s %s %s) UnLock Joint 2 (%d 1.000000) (0 0.000000) ; \n" % (d6(p[0]), d6(p[1]), d6(p[2]), joint))
    put("\t}\n\tTextureUV %d {\n" % len(vertices))
    for (_, _, uv) in vertices:
        put("\t\tUV(%s %s) ; \n" % (f6(uv[0]), f6(uv[1])))
    put("\t}\n")
    put("\tFace %d {\n" % len(faces))
    for corners, material in faces:
        put("\t\t FNum %d %s Mat(%d) ; \n" % (len(corners), " ".join("(%d %d)" % (c, c) for c in corners), material))
    put("\t}\n\tMaterial %d {\n" % len(MATERIALS))
    for name, (r, g, b) in MATERIALS:
        put('\t\t MatName "%s" Diffuse(%s %s %s 1.000000) Ambient(%s %s %s 1.000000) '
            "Specular(0.100000 0.100000 0.100000 1.000000) Emissive(0.000000 0.000000 0.000000 1.000000) "
            "Power(5.000000) TexNone ; \n" % (name, f6(r), f6(g), f6(b), f6(r * 0.4), f6(g * 0.4), f6(b * 0.4)))
    put("\t}\n}\n")
    motions = [(0, "歩く", walk_keys()), (1, "手を振る", wave_keys())]
    put("MotionData %d {\n" % len(motions))
    for mid, name, _ in motions:
        put('\tMotion %d {\n\t\tName "%s" ; \n\t\tExport ; \n\t}\n' % (mid, name))
    put("}\nJointMotion {\n")
    for jid in range(len(JOINTS)):
        put("\tJoint %d {\n" % jid)
        for mid, _, keys in motions:
            ks = keys.get(jid, [])
            put("\t\tMotionId %d {\n\t\t\tkeyFrames %d {\n" % (mid, len(ks)))
            for i, (frame, offset, q) in enumerate(ks):
                put("\t\t\t\tId %d Val %d Pos(%s %s %s) Rot(%s %s %s %s) Axs(0.000000) Sca(1.000000 1.000000 1.000000) "
                    'WType 0 WName "" ; \n' % ((i, frame) + tuple(d6(c) for c in offset) + tuple(f6(c) for c in q)))
            put("\t\t\t}\n\t\t}\n")
        put("\t}\n")
    put("}\n")
    with open(path, "wb") as f:
        f.write("".join(out).encode("cp932"))


def write_mqo(path, vertices, faces):
    out = ["Metasequoia Document\nFormat Text Ver 1.0\n\n"]
    out.append("Scene {\n\tpos 0.0000 0.0000 1500.0000\n\tlookat 0.0000 0.0000 0.0000\n}\n")
    out.append("Material %d {\n" % len(MATERIALS))
    for name, (r, g, b) in MATERIALS:
        out.append('\t"%s" col(%.3f %.3f %.3f 1.000) dif(0.800) amb(0.400) emi(0.000) spc(0.100) power(5.00)\n' % (name, r, g, b))
    out.append("}\n")
    out.append('Object "figure" {\n\tvisible 15\n\tfacet 59.5\n')
    out.append("\tvertex %d {\n" % len(vertices))
    for (p, _, _) in vertices:
        out.append("\t\t%.4f %.4f %.4f\n" % p)
    out.append("\t}\n\tface %d {\n" % len(faces))
    for corners, material in faces:
        uv = " ".join("%.5f %.5f" % vertices[c][2] for c in corners)
        out.append("\t\t%d V(%s) M(%d) UV(%s)\n" % (len(corners), " ".join(str(c) for c in corners), material, uv))
    out.append("\t}\n}\nEof\n")
    with open(path, "wb") as f:
        f.write("".join(out).encode("cp932"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    vertices, faces = build()
    write_mqo(os.path.join(OUT, "figure.mqo"), vertices, faces)
    write_vko(os.path.join(OUT, "figure.vko"), vertices, faces)
    print("%d joints, %d vertices, %d faces" % (len(JOINTS), len(vertices), len(faces)))

#!/usr/bin/env python3
"""Writes the QRL golden files of the export plug-in tests from the format's
layout, independently of the plug-in: single.qrl (the whole character in one
file), per_mesh_0.qrl and per_mesh_1.qrl (one file per mesh).

The character is the one GoldenCharacter() builds in QrlExportTest.cpp. Its
values are chosen so that every result is exact in single precision; zeros
are written as +0.0.

Run from this folder: python3 make_qrl_golden.py
"""
import math
import struct


def f32(value):
    return struct.pack('<f', 0.0 if value == 0 else value)


def u8(value):
    return struct.pack('<B', value)


def u16(value):
    return struct.pack('<H', value)


def text(value, field):
    raw = value.encode('cp932')
    assert len(raw) < field
    return raw + b'\0' * (field - len(raw))


# --- the character -----------------------------------------------------------
MATERIALS = [
    # name, diffuse, texture flag, texture name
    ('body', (1.0, 0.5, 0.0, 1.0), 0, ''),
    ('floor MAT_HIT', (0.25, 0.25, 0.75, 0.5), 1, 'stone.bmp'),
]
MESHES = [
    {
        'name': 'tri',
        # position, (joint, weight) x 2
        'vertices': [((0, 0, 0), (0, 1.0), (1, 0.0)),
                     ((1, 0, 0), (1, 0.5), (0, 0.5)),
                     ((0, 1, 0), (1, 1.0), (0, 0.0))],
        'uvs': [(0, 0), (1, 0), (0, 1)],
        # corners, uv indices, material
        'faces': [([0, 1, 2], [0, 1, 2], 0)],
    },
    {
        'name': 'quad',
        'vertices': [((0, 0, 1), (0, 1.0), (0, 0.0)),
                     ((2, 0, 1), (0, 1.0), (0, 0.0)),
                     ((2, 2, 1), (0, 1.0), (0, 0.0)),
                     ((0, 2, 1), (0, 1.0), (0, 0.0))],
        'uvs': [(0, 0), (1, 0), (1, 1), (0, 1)],
        # The two-corner face of the fixture is no surface: not in the file.
        'faces': [([0, 1, 2, 3], [0, 1, 2, 3], 1)],
    },
]
JOINTS = [
    # id, parent, name, rest position, offset from the parent, children
    (0, -1, 'Root', (0, 0, 0), (0, 0, 0), [1]),
    (1, 0, 'Arm', (0, 1, 0), (0, 1, 0), []),
]
MOTIONS = [
    # name, keys per joint: (frame, position, rotation x y z w, scale)
    ('wave', [
        [(0, (0, 0, 0), (0, 0, 0, 1), (1, 1, 1)), (10, (0, 0, 0), (0, 0, 0, 1), (1, 1, 1))],
        [(0, (0, 0, 0), (0, 0, 0, 1), (1, 1, 1)), (20, (0.5, 0, 0), (0.5, 0.5, 0.5, 0.5), (2, 2, 2))],
    ]),
]


# --- records ---------------------------------------------------------------
def color_byte(c):
    return max(0, min(255, int(c * 255.0)))


def header(vertices, uvs, faces):
    return (b'\0' * 6 + u16(101) + u16(vertices) + u16(uvs) + u16(faces) + u8(len(MATERIALS)) +
            u8(len(JOINTS)) + u8(len(MOTIONS)) + u8(0) + b'\0' * 94)


def info(positions, mesh_name):
    lo = list(positions[0])
    hi = list(positions[0])
    for p in positions[1:]:
        lo = [min(a, b) for a, b in zip(lo, p)]
        hi = [max(a, b) for a, b in zip(hi, p)]
    extent = [b - a for a, b in zip(lo, hi)]
    center = [a + e / 2 for a, e in zip(lo, extent)]
    radius = math.sqrt(sum(e * e for e in extent)) / 2
    sphere = b''.join(f32(v) for v in center + [radius])
    box = b''.join(f32(v) for v in lo + hi)
    return sphere + b'\0' * 12 + box + box + sphere + b'\0' * 28 + text(mesh_name, 30) + b'\0' * 2


def vertex(v):
    (pos, (j0, w0), (j1, w1)) = v
    return b''.join(f32(c) for c in pos) + b'\0' * 12 + u8(j0) + u8(j1) + b'\0' * 2 + f32(w0) + f32(w1)


def role_index(keyword):
    """The last material whose name holds the keyword, or -1."""
    found = -1
    for i, m in enumerate(MATERIALS):
        if keyword in m[0]:
            found = i
    return found


def role(material):
    if material == role_index('MAT_NULL'):
        return 3
    if material == role_index('MAT_RIDE'):
        return 2
    if material == role_index('MAT_HIT'):
        return 1
    return 0


def face(corners, uvs, material, vertex_base, uv_base):
    v = [vertex_base + c for c in corners] + [0] * (4 - len(corners))
    t = [uv_base + c for c in uvs] + [0] * (4 - len(uvs))
    return (u8(len(corners)) + b'\0' + b''.join(u16(i) for i in v) + b''.join(u16(i) for i in t) + u8(material) +
            u8(role(material)) + b'\0' * 2)


def material(m):
    name, diffuse, flag, texture = m
    return u8(flag) + text(texture if flag == 1 else '', 64) + bytes(color_byte(c) for c in diffuse) + b'\0' * 7


def joint(j):
    jid, parent, name, rest, _, children = j
    matrix = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -rest[0], -rest[1], -rest[2], 1]
    slots = children + [0] * (10 - len(children))
    return (u8(jid & 0xFF) + u8(parent & 0xFF) + bytes(slots) + b''.join(f32(v) for v in matrix) + b'\0' * 2 +
            text(name, 22))


def multiply(a, b):
    return [sum(a[4 * r + k] * b[4 * k + c] for k in range(4)) for r in range(4) for c in range(4)]


def key_matrix(key, offset):
    _, pos, (x, y, z, w), scale = key
    s = [scale[0], 0, 0, 0, 0, scale[1], 0, 0, 0, 0, scale[2], 0, 0, 0, 0, 1]
    # The rows the format gives in terms of the key's own quaternion.
    r = [w * w + x * x - y * y - z * z, 2 * (x * y - z * w), 2 * (x * z + y * w), 0,
         2 * (x * y + z * w), w * w - x * x + y * y - z * z, 2 * (y * z - x * w), 0,
         2 * (x * z - y * w), 2 * (y * z + x * w), w * w - x * x - y * y + z * z, 0,
         0, 0, 0, x * x + y * y + z * z + w * w]
    t = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, pos[0] + offset[0], pos[1] + offset[1], pos[2] + offset[2], 1]
    return multiply(multiply(s, r), t)


def motions():
    out = b''
    for name, tracks in MOTIONS:
        length = max((k[0] for keys in tracks for k in keys), default=0)
        out += u8(len(JOINTS)) + b'\0' + u16(length) + text(name, 32)
        for j, keys in zip(JOINTS, tracks):
            out += u8(j[0]) + b'\0' + u16(len(keys)) + u16(0) + b'\0' * 2
            for key in keys:
                out += u16(key[0]) + b'\0' * 2 + b''.join(f32(v) for v in key_matrix(key, j[4]))
    return out


def shared_tail():
    return (b''.join(material(m) for m in MATERIALS) + b''.join(joint(j) for j in JOINTS) + motions())


def single():
    vertices, uvs, faces = b'', b'', b''
    positions = []
    vertex_base = uv_base = 0
    face_count = 0
    for mesh in MESHES:
        vertices += b''.join(vertex(v) for v in mesh['vertices'])
        positions += [v[0] for v in mesh['vertices']]
        uvs += b''.join(f32(u) + f32(v) for u, v in mesh['uvs'])
        for corners, uv, mat in mesh['faces']:
            faces += face(corners, uv, mat, vertex_base, uv_base)
            face_count += 1
        vertex_base += len(mesh['vertices'])
        uv_base += len(mesh['uvs'])
    return (header(vertex_base, uv_base, face_count) + info(positions, '') + vertices + uvs + faces +
            shared_tail())


def per_mesh(mesh):
    return (header(len(mesh['vertices']), len(mesh['uvs']), len(mesh['faces'])) +
            info([v[0] for v in mesh['vertices']], mesh['name']) +
            b''.join(vertex(v) for v in mesh['vertices']) + b''.join(f32(u) + f32(v) for u, v in mesh['uvs']) +
            b''.join(face(c, uv, m, 0, 0) for c, uv, m in mesh['faces']) + shared_tail())


if __name__ == '__main__':
    with open('single.qrl', 'wb') as out:
        out.write(single())
    for n, mesh in enumerate(MESHES):
        with open('per_mesh_%d.qrl' % n, 'wb') as out:
            out.write(per_mesh(mesh))

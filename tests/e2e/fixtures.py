"""Files the journeys feed the program, written fresh for every run, and
readers for the files the program writes (.vko, .VKJ, .VKM: code page 932
text)."""
import os
import re
import struct

# Objects of the model: name, centre, half extents. Three boxes, Japanese
# names, both materials in use; the second material carries a texture kept in
# a sub-folder and named with a backslash, as Windows modellers write it.
OBJECTS = [
    ("頭部", (0.0, 150.0, 0.0), (10.0, 12.0, 10.0)),
    ("胴体", (0.0, 110.0, 0.0), (16.0, 28.0, 10.0)),
    ("右腕", (-30.0, 125.0, 0.0), (14.0, 4.0, 4.0)),
]
TEXTURE_FOLDER = "テクスチャ"
TEXTURE_NAME = "布地.bmp"
MATERIALS = ["肌色", "布地"]


def write_bmp(path, size=8):
    """A 24-bit bottom-up BMP, a checker of two colours."""
    row = b""
    rows = []
    for y in range(size):
        row = b"".join(bytes((40, 80, 200) if (x + y) % 2 else (220, 220, 220)) for x in range(size))
        rows.append(row)
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def box(centre, half):
    cx, cy, cz = centre
    hx, hy, hz = half
    vertices = [(cx + sx * hx, cy + sy * hy, cz + sz * hz)
                for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    # Quads, each wound the same way seen from outside.
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    return vertices, faces


# The pieces of a generated character: a Japanese name each, laid out on a grid
# so that every part is a box of its own.
PART_NAMES = ["頭", "首", "胸", "腹", "腰", "右上腕", "右前腕", "右手", "左上腕", "左前腕", "左手",
              "右太腿", "右脛", "右足", "左太腿", "左脛", "左足", "髪飾り", "外套", "帯"]


def many_objects(count):
    """count boxes with Japanese names (a number added when the names run
    out), side by side in rows of five."""
    objects = []
    for i in range(count):
        name = PART_NAMES[i % len(PART_NAMES)] + ("%d" % (i // len(PART_NAMES) + 1) if i >= len(PART_NAMES) else "")
        centre = (-40.0 + 20.0 * (i % 5), 160.0 - 25.0 * (i // 5), 0.0)
        objects.append((name, centre, (6.0, 8.0, 5.0)))
    return objects


def write_mqo(folder, name="model.mqo", objects=None):
    """Writes the model (OBJECTS unless given) and its texture into folder;
    returns the model's path and what the import must make of it."""
    objects = OBJECTS if objects is None else objects
    os.makedirs(os.path.join(folder, TEXTURE_FOLDER), exist_ok=True)
    write_bmp(os.path.join(folder, TEXTURE_FOLDER, TEXTURE_NAME))
    texture = ' tex("%s\\%s")' % (TEXTURE_FOLDER, TEXTURE_NAME)
    lines = ["Metasequoia Document", "Format Text Ver 1.0", "", "Scene {",
             "\tpos 0.0000 0.0000 1500.0000", "\tlookat 0.0000 0.0000 0.0000", "}",
             "Material %d {" % len(MATERIALS),
             '\t"%s" col(0.950 0.780 0.650 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)'
             % MATERIALS[0],
             '\t"%s" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)'
             '%s' % (MATERIALS[1], texture),
             "}"]
    expected = []
    for index, (object_name, centre, half) in enumerate(objects):
        vertices, faces = box(centre, half)
        lines += ['Object "%s" {' % object_name, "\tvisible 15", "\tfacet 59.5",
                  "\tvertex %d {" % len(vertices)]
        lines += ["\t\t%.4f %.4f %.4f" % v for v in vertices]
        lines += ["\t}", "\tface %d {" % len(faces)]
        for k, f in enumerate(faces):
            material = index % 2 if k else 1 - index % 2
            lines.append("\t\t4 V(%d %d %d %d) M(%d) UV(0 0 1 0 1 1 0 1)" % (f + (material,)))
        lines += ["\t}", "}"]
        # Every corner becomes a vertex of its own.
        expected.append({"name": object_name, "vertices": 4 * len(faces), "faces": len(faces)})
    lines.append("Eof")
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
    return path, expected


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp932")


def vko_summary(path):
    """What the journeys compare in a saved document: joints (id, name,
    parent), meshes (name, vertex count, bound joints per vertex), material
    textures and each joint's key frames per motion."""
    text = read_text(path)
    joints = {}
    for m in re.finditer(r'\tJoint (\d+) \{\s*Name "([^"]*)" ;(.*?)ParentID (\d+) ;', text, re.S):
        rot = re.search(r"OriginRot\(([^)]*)\)", m.group(3))
        joints[int(m.group(1))] = {"name": m.group(2), "parent": int(m.group(4)),
                                   "rot": tuple(float(v) for v in rot.group(1).split()) if rot else None}
    meshes = []
    for m in re.finditer(r'^Mesh "([^"]*)" \{\s*Vertexes (\d+) \{(.*?)^\t\}', text, re.S | re.M):
        binds = [int(j) for j in re.findall(r"Joint \d+ \((\d+) [0-9.]+\)", m.group(3))]
        meshes.append({"name": m.group(1), "vertices": int(m.group(2)), "binds": binds})
    textures = re.findall(r'TexName "([^"]*)"', text)
    motions = dict((int(i), n) for i, n in re.findall(r'Motion (\d+) \{\s*Name "([^"]*)"', text))
    keys = {}
    body = text[text.find("JointMotion {"):] if "JointMotion {" in text else ""
    for jm in re.finditer(r"\tJoint (\d+) \{(.*?)\n\t\}", body, re.S):
        for mm in re.finditer(r"MotionId (\d+) \{\s*keyFrames \d+ \{(.*?)\}\s*\}", jm.group(2), re.S):
            rows = re.findall(r"Val (\d+) Pos\(([^)]*)\) Rot\(([^)]*)\).*?WType (\d+)", mm.group(2))
            if rows:
                keys[(int(jm.group(1)), int(mm.group(1)))] = [
                    (int(v), tuple(map(float, p.split())), tuple(map(float, r.split())), int(w))
                    for v, p, r, w in rows]
    return {"joints": joints, "meshes": meshes, "textures": textures, "motions": motions, "keys": keys,
            "text": text}

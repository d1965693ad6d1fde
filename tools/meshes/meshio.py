"""Writes built meshes as the demo's binary ".kpl" files and as Wavefront ".obj"
text in the subset the demo's loader reads, byte-stable from run to run, and
reads both back for checking. Drawing previews is preview.py's job.
"""

import struct

import numpy as np

GL_FLOAT = 0x1406
VERTEX_BYTES = 52
KPL_VERSION = 1
KPL_MAGIC = b"KPL1"

# Attribute (components, byte offset) per location: position, colour, normal, UV.
_ATTRIBUTES = ((4, 0), (4, 16), (3, 32), (2, 44))
_LAYOUT = struct.Struct("<4BB3x" + "iIB3xiI" * 4)
assert _LAYOUT.size == 88

LAYOUT_SURFACE = (1, 0, 1, 1)
LAYOUT_COLOURED_SURFACE = (1, 1, 1, 1)


def pack_layout(enabled):
    fields = list(enabled) + [1]
    for on, (components, offset) in zip(enabled, _ATTRIBUTES):
        fields += [components, GL_FLOAT, 0, VERTEX_BYTES, offset] if on else [0, 0, 0, 0, 0]
    return _LAYOUT.pack(*fields)


def unpack_layout(data):
    values = _LAYOUT.unpack(data)
    enabled, indexed = values[:4], values[4]
    attributes = [values[5 + 5 * i:10 + 5 * i] for i in range(4)]
    return enabled, indexed, attributes


# -- .kpl -------------------------------------------------------------------

def vertex_records(builder):
    positions, colors, normals, uvs, _ = builder.arrays()
    records = np.zeros((len(positions), 13), dtype="<f4")
    records[:, 0:3] = positions
    records[:, 3] = 1.0
    records[:, 4:8] = colors
    records[:, 8:11] = normals
    records[:, 11:13] = uvs
    return records


def weld(records, triangles):
    """Merges byte-identical vertex records, keeping first-use order."""
    first = {}
    remap = np.zeros(len(records), dtype=np.int64)
    for k, row in enumerate(records):
        remap[k] = first.setdefault(row.tobytes(), len(first))
    kept = np.zeros((len(first), records.shape[1]), dtype=records.dtype)
    kept[remap] = records
    return kept, remap[np.asarray(triangles, dtype=np.int64).reshape(-1)]


def share_flat_corners(records, indices):
    """For a mesh whose program holds each triangle's light flat from its last corner: neighbouring
    triangles share their corners, so the vertex stage runs about once per corner position instead
    of three times per triangle. Every triangle is turned (its winding kept) to end on a vertex with
    its own normal and UV, reusing one a neighbour already made where it can; its other two corners
    take whichever vertex sits at their position. Returns (records, indices)."""
    triangles = np.asarray(indices, dtype=np.int64).reshape(-1, 3)
    place = [row[0:3].tobytes() for row in records]
    kept, made, at_place = [], {}, {}

    def make(k):
        key = records[k].tobytes()
        if key not in made:
            made[key] = len(kept)
            kept.append(records[k])
            at_place.setdefault(place[k], made[key])
        return made[key]

    turned = []
    for triangle in triangles:
        last = next((c for c in range(3) if records[triangle[c]].tobytes() in made),
                    next((c for c in range(3) if place[triangle[c]] not in at_place), 0))
        own = make(triangle[last])
        turned.append((triangle[(last + 1) % 3], triangle[(last + 2) % 3], own))
    shared = []
    for a, b, own in turned:
        for k in (a, b):
            if place[k] not in at_place:
                make(k)
            shared.append(at_place[place[k]])
        shared.append(own)
    return np.array(kept, dtype=records.dtype).reshape(-1, records.shape[1]), np.array(shared, np.int64)


def write_kpl(path, builder, enabled, flat=False):
    records, indices = weld(vertex_records(builder), builder.triangles)
    if flat:
        records, indices = share_flat_corners(records, indices)
    indices = indices.astype("<u4")
    with open(path, "wb") as out:
        out.write(KPL_MAGIC)
        out.write(struct.pack("<i", KPL_VERSION))
        out.write(pack_layout(enabled))
        out.write(struct.pack("<I", len(records)))
        out.write(records.tobytes())
        out.write(struct.pack("<i", len(indices)))
        out.write(indices.tobytes())


def read_kpl(path):
    """Returns (layout, vertices as (V, 13) float32, indices as uint32) or raises ValueError."""
    data = open(path, "rb").read()
    if len(data) < 100:
        raise ValueError("%s: %d bytes is shorter than a header" % (path, len(data)))
    (version,) = struct.unpack_from("<i", data, 4)
    if version != KPL_VERSION:
        raise ValueError("%s: version %d" % (path, version))
    layout = unpack_layout(data[8:96])
    (vertex_count,) = struct.unpack_from("<I", data, 96)
    index_at = 100 + VERTEX_BYTES * vertex_count
    if len(data) < index_at + 4:
        raise ValueError("%s: file ends inside the vertex records" % path)
    vertices = np.frombuffer(data, dtype="<f4", count=13 * vertex_count, offset=100).reshape(-1, 13)
    (index_count,) = struct.unpack_from("<i", data, index_at)
    if len(data) != index_at + 4 + 4 * max(index_count, 0):
        raise ValueError("%s: size %d does not match %d vertices and %d indices"
                         % (path, len(data), vertex_count, index_count))
    indices = np.frombuffer(data, dtype="<u4", count=max(index_count, 0), offset=index_at + 4)
    return layout, vertices, indices


# -- .obj -------------------------------------------------------------------

def _number(x):
    text = "%.6f" % x
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def write_obj(path, builder, name, coloured):
    positions, colors, normals, uvs, triangles = builder.arrays()
    lines = ["# MOKVART mesh \"%s\", made by tools/make-meshes.sh; edit the generator, not this file"
             % name]
    v_index, vt_index, vn_index = {}, {}, {}
    v_lines, vt_lines, vn_lines = [], [], []

    def intern(table, out, text):
        if text not in table:
            table[text] = len(table) + 1
            out.append(text)
        return table[text]

    corners = []
    for k in range(len(positions)):
        v = "v " + " ".join(_number(x) for x in positions[k])
        if coloured:
            v += " " + " ".join(_number(x) for x in colors[k][:3])
        vt = "vt " + " ".join(_number(x) for x in uvs[k])
        vn = "vn " + " ".join(_number(x) for x in normals[k])
        corners.append("%d/%d/%d" % (intern(v_index, v_lines, v), intern(vt_index, vt_lines, vt),
                                     intern(vn_index, vn_lines, vn)))
    lines += v_lines + vt_lines + vn_lines
    lines += ["f %s %s %s" % tuple(corners[i] for i in tri) for tri in triangles]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def read_obj(path):
    """Returns expanded (positions, colours or None, normals, uvs) per triangle corner.

    Checks that the file stays inside the loader's subset: three-number or
    six-number vertices (all the same), faces of exactly three v/vt/vn corners,
    every index in range.
    """
    positions, colors, normals, uvs, faces = [], [], [], [], []
    for number, line in enumerate(open(path), 1):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        kind = words[0]
        if kind == "v":
            values = [float(x) for x in words[1:]]
            if len(values) not in (3, 6):
                raise ValueError("%s:%d: vertex with %d numbers" % (path, number, len(values)))
            positions.append(values[:3])
            colors.append(values[3:])
        elif kind == "vt":
            uvs.append([float(x) for x in words[1:3]])
        elif kind == "vn":
            normals.append([float(x) for x in words[1:4]])
        elif kind == "f":
            if len(words) != 4:
                raise ValueError("%s:%d: face with %d corners" % (path, number, len(words) - 1))
            face = []
            for corner in words[1:]:
                fields = corner.split("/")
                if len(fields) != 3 or not all(fields):
                    raise ValueError("%s:%d: corner %s lacks an index" % (path, number, corner))
                face.append([int(x) for x in fields])
            faces.append(face)
        else:
            raise ValueError("%s:%d: line kind %s outside the loader's subset" % (path, number, kind))
    coloured = {len(c) for c in colors}
    if len(coloured) > 1:
        raise ValueError("%s: some vertices have colours and some do not" % path)
    faces = np.asarray(faces, dtype=np.int64).reshape(-1, 3, 3)
    for column, table, label in ((0, positions, "v"), (1, uvs, "vt"), (2, normals, "vn")):
        used = faces[:, :, column]
        if used.size and (used.min() < 1 or used.max() > len(table)):
            raise ValueError("%s: %s index outside 1..%d" % (path, label, len(table)))
    positions = np.asarray(positions)[faces[:, :, 0] - 1]
    colors = np.asarray(colors)[faces[:, :, 0] - 1] if coloured == {3} else None
    normals = np.asarray(normals)[faces[:, :, 2] - 1]
    uvs = np.asarray(uvs)[faces[:, :, 1] - 1]
    return positions, colors, normals, uvs


# -- checks -----------------------------------------------------------------

def _face_vectors(corner_positions):
    """Per triangle, its counter-clockwise normal scaled by twice its area."""
    p = corner_positions
    return np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0])


def winding_faults(corner_positions, corner_normals):
    """Counts triangles whose counter-clockwise normal disagrees with their vertex normals."""
    face = _face_vectors(corner_positions)
    area2 = np.linalg.norm(face, axis=1)
    wanted = corner_normals.sum(axis=1)
    agree = np.einsum("ij,ij->i", face, wanted)
    return int(np.sum((area2 > 1e-9) & (agree <= 0))), int(np.sum(area2 <= 1e-9))


def flat_faults(corner_positions, corner_normals):
    """Counts triangles whose last corner, the one flat shading takes, does not carry their normal."""
    face = _face_vectors(corner_positions)
    with np.errstate(invalid="ignore", divide="ignore"):
        face /= np.linalg.norm(face, axis=1, keepdims=True)
    return int(np.sum(np.einsum("ij,ij->i", face, corner_normals[:, 2]) < 1.0 - 1e-4))


def signed_volume(corner_positions):
    """Volume enclosed by outward, counter-clockwise triangles (positive when closed and outward)."""
    p = corner_positions
    return float(np.einsum("ij,ij->i", p[:, 0], np.cross(p[:, 1], p[:, 2])).sum() / 6.0)


def check_kpl(path, enabled):
    layout, vertices, indices = read_kpl(path)
    problems = []
    if tuple(layout[0]) != tuple(enabled) or layout[1] != 1:
        problems.append("layout %s indexed %d, expected %s indexed 1" % (layout[0], layout[1], enabled))
    for on, (components, offset), attribute in zip(enabled, _ATTRIBUTES, layout[2]):
        expected = (components, GL_FLOAT, 0, VERTEX_BYTES, offset) if on else (0, 0, 0, 0, 0)
        if tuple(attribute) != expected:
            problems.append("attribute %s, expected %s" % (attribute, expected))
    if len(indices) % 3:
        problems.append("%d indices is not whole triangles" % len(indices))
    if len(indices) and indices.max() >= len(vertices):
        problems.append("index %d beyond %d vertices" % (indices.max(), len(vertices)))
    if not np.all(vertices[:, 3] == 1.0):
        problems.append("position w other than 1")
    if not np.all(vertices[:, 7] == 1.0):
        problems.append("colour alpha other than 1")
    lengths = np.linalg.norm(vertices[:, 8:11], axis=1)
    if np.any(np.abs(lengths - 1.0) > 1e-3):
        problems.append("normals not of unit length")
    tris = indices.reshape(-1, 3)
    corner_p = vertices[tris][:, :, 0:3].astype(np.float64)
    corner_n = vertices[tris][:, :, 8:11].astype(np.float64)
    return problems, len(vertices), len(tris), vertices[:, 0:3], corner_p, corner_n


def check_obj(path, coloured):
    positions, colors, normals, _ = read_obj(path)
    problems = []
    if (colors is not None) != coloured:
        problems.append("vertex colours %s, expected %s" % (colors is not None, coloured))
    if colors is not None and (colors.min() < 0 or colors.max() > 1):
        problems.append("colour outside 0..1")
    lengths = np.linalg.norm(normals.reshape(-1, 3), axis=1)
    if np.any(np.abs(lengths - 1.0) > 1e-3):
        problems.append("normals not of unit length")
    distinct = {}
    for line in open(path):
        if line.startswith("f "):
            for corner in line.split()[1:]:
                distinct.setdefault(corner, None)
    return problems, len(distinct), len(positions), positions.reshape(-1, 3), positions, normals

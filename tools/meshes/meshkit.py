"""Mesh building blocks: a vertex/triangle builder whose faces always wind
counter-clockwise around their normals, and shared primitives (flat polygons,
grids, solids of revolution, boxes, prisms). Knows no particular model and
writes no files.
"""

import math

import numpy as np

WHITE = (1.0, 1.0, 1.0, 1.0)

# Triangles smaller than this (twice the area, model units squared) are
# dropped: they come from poles and would only carry an undefined winding.
_DEGENERATE_AREA2 = 1e-12


def normalize(v):
    v = np.asarray(v, dtype=np.float64)
    length = np.linalg.norm(v)
    return v / length if length > 0 else v


def polygon_normal(points):
    """Newell's normal of a planar polygon, scaled by twice its area."""
    p = np.asarray(points, dtype=np.float64)
    q = np.roll(p, -1, axis=0)
    return np.array([
        np.sum((p[:, 1] - q[:, 1]) * (p[:, 2] + q[:, 2])),
        np.sum((p[:, 2] - q[:, 2]) * (p[:, 0] + q[:, 0])),
        np.sum((p[:, 0] - q[:, 0]) * (p[:, 1] + q[:, 1])),
    ])


class MeshBuilder:
    """Collects 52-byte-vertex data: position, RGBA colour, normal, UV.

    Every helper orients its triangles so that they are counter-clockwise
    seen from the side their normals point to, so a caller only has to get
    the normals right.
    """

    def __init__(self):
        self.positions = []
        self.colors = []
        self.normals = []
        self.uvs = []
        self.triangles = []

    # -- raw access ---------------------------------------------------------

    def vertex(self, position, normal, uv=(0.0, 0.0), color=WHITE):
        self.positions.append(tuple(float(x) for x in position))
        self.normals.append(tuple(float(x) for x in normalize(normal)))
        self.uvs.append((float(uv[0]), float(uv[1])))
        color = tuple(float(x) for x in color)
        self.colors.append(color if len(color) == 4 else color + (1.0,))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Adds a triangle, turned to agree with its vertex normals."""
        p = np.array([self.positions[a], self.positions[b], self.positions[c]])
        face = np.cross(p[1] - p[0], p[2] - p[0])
        if np.dot(face, face) < _DEGENERATE_AREA2 ** 2:
            return
        wanted = np.add(np.add(self.normals[a], self.normals[b]), self.normals[c])
        if np.dot(face, wanted) < 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    @property
    def vertex_count(self):
        return len(self.positions)

    @property
    def triangle_count(self):
        return len(self.triangles)

    def append(self, other):
        base = self.vertex_count
        self.positions += other.positions
        self.colors += other.colors
        self.normals += other.normals
        self.uvs += other.uvs
        self.triangles += [(a + base, b + base, c + base) for a, b, c in other.triangles]

    def transform(self, matrix):
        """Applies a 4x4 affine matrix to positions and its inverse transpose to normals."""
        m = np.asarray(matrix, dtype=np.float64)
        if not self.positions:
            return self
        p = np.asarray(self.positions)
        p = p @ m[:3, :3].T + m[:3, 3]
        n = np.asarray(self.normals) @ np.linalg.inv(m[:3, :3])
        n /= np.linalg.norm(n, axis=1, keepdims=True)
        self.positions = [tuple(x) for x in p]
        self.normals = [tuple(x) for x in n]
        if np.linalg.det(m[:3, :3]) < 0:
            self.triangles = [(a, c, b) for a, b, c in self.triangles]
        return self

    def arrays(self):
        return (np.asarray(self.positions, dtype=np.float64).reshape(-1, 3),
                np.asarray(self.colors, dtype=np.float64).reshape(-1, 4),
                np.asarray(self.normals, dtype=np.float64).reshape(-1, 3),
                np.asarray(self.uvs, dtype=np.float64).reshape(-1, 2),
                np.asarray(self.triangles, dtype=np.int64).reshape(-1, 3))

    # -- flat faces ---------------------------------------------------------

    def face(self, points, normal=None, uvs=None, color=WHITE):
        """A flat convex polygon with one normal, fanned from its first corner.

        With no normal given, the polygon's own (point order) normal is used;
        otherwise the corners are re-ordered to wind around the given one.
        """
        points = [np.asarray(p, dtype=np.float64) for p in points]
        own = polygon_normal(points)
        if normal is None:
            normal = own
        normal = normalize(normal)
        if np.dot(own, normal) < 0:
            points = points[::-1]
            uvs = uvs[::-1] if uvs is not None else None
        if uvs is None:
            uvs = planar_uvs(points, normal)
        first = self.vertex_count
        for p, uv in zip(points, uvs):
            self.vertex(p, normal, uv, color)
        for k in range(1, len(points) - 1):
            self.triangle(first, first + k, first + k + 1)

    def quad(self, p0, p1, p2, p3, normal=None, color=WHITE, uvs=((0, 0), (1, 0), (1, 1), (0, 1))):
        self.face([p0, p1, p2, p3], normal, list(uvs), color)

    # -- smooth surfaces ----------------------------------------------------

    def grid(self, positions, normals, uvs, colors=None):
        """A smooth quad grid from (rows, cols, ...) arrays of vertex data."""
        rows, cols = positions.shape[:2]
        index = np.zeros((rows, cols), dtype=np.int64)
        for i in range(rows):
            for j in range(cols):
                color = WHITE if colors is None else colors[i][j]
                index[i, j] = self.vertex(positions[i, j], normals[i, j], uvs[i, j], color)
        for i in range(rows - 1):
            for j in range(cols - 1):
                a, b = index[i, j], index[i + 1, j]
                c, d = index[i + 1, j + 1], index[i, j + 1]
                self.triangle(a, b, c)
                self.triangle(a, c, d)


def planar_uvs(points, normal):
    """Projects points onto the polygon's plane for simple box-style UVs."""
    n = np.abs(normal)
    axis = int(np.argmax(n))
    u_axis, v_axis = [(2, 1), (0, 2), (0, 1)][axis]
    return [(p[u_axis], p[v_axis]) for p in points]


# -- solids -----------------------------------------------------------------

def revolve(builder, profile, segments, color=WHITE, smooth=True, center=(0.0, 0.0),
            v_range=(0.0, 1.0), colors=None):
    """Turns a (radius, height) profile, listed bottom to top, about the y axis.

    smooth=True shares normals between profile segments (domes, tori);
    smooth=False gives every segment its own band (mouldings, steps).
    colors, when given, is one colour per profile point.
    """
    profile = [(float(r), float(y)) for r, y in profile]
    point_colors = colors if colors is not None else [color] * len(profile)
    if not smooth:
        for k in range(len(profile) - 1):
            revolve(builder, profile[k:k + 2], segments, smooth=True, center=center,
                    v_range=v_range, colors=point_colors[k:k + 2])
        return
    lengths = [0.0]
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        lengths.append(lengths[-1] + math.hypot(r1 - r0, y1 - y0))
    total = lengths[-1] or 1.0
    seg_normals = []
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        seg_normals.append(normalize((y1 - y0, -(r1 - r0))))
    point_normals = []
    for k, (r, _) in enumerate(profile):
        around = [seg_normals[s] for s in (k - 1, k) if 0 <= s < len(seg_normals)]
        nr, ny = normalize(np.sum(around, axis=0))
        if r == 0.0:
            nr, ny = 0.0, math.copysign(1.0, ny)
        point_normals.append((nr, ny))
    cx, cz = center
    pos = np.zeros((segments + 1, len(profile), 3))
    nrm = np.zeros_like(pos)
    uv = np.zeros((segments + 1, len(profile), 2))
    cols = []
    for i in range(segments + 1):
        angle = 2.0 * math.pi * i / segments
        ca, sa = math.cos(angle), -math.sin(angle)
        row = []
        for k, (r, y) in enumerate(profile):
            nr, ny = point_normals[k]
            pos[i, k] = (cx + r * ca, y, cz + r * sa)
            nrm[i, k] = (nr * ca, ny, nr * sa)
            uv[i, k] = (i / segments, v_range[0] + (v_range[1] - v_range[0]) * lengths[k] / total)
            row.append(point_colors[k])
        cols.append(row)
    builder.grid(pos, nrm, uv, cols)


def disk(builder, y, radius, segments, up=True, color=WHITE, center=(0.0, 0.0)):
    """A flat regular polygon in the plane y, facing up or down."""
    cx, cz = center
    points = [(cx + radius * math.cos(2 * math.pi * i / segments), y,
               cz - radius * math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    builder.face(points, (0.0, 1.0 if up else -1.0, 0.0), color=color)


def box(builder, lo, hi, color=WHITE, skip=()):
    """An axis-aligned box; skip names faces to leave out ('-y', '+x', ...)."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    faces = {
        "+x": ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
        "-x": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0)),
        "+y": ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
        "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
        "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
        "-z": ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
    }
    for name, (corners, normal) in faces.items():
        if name not in skip:
            builder.face(corners, normal, color=color)


def prism(builder, outline_xz, y0, y1, color=WHITE, caps=True, side_colors=None):
    """A vertical prism over a convex outline (corners in order, either direction)."""
    n = len(outline_xz)
    mid_x = sum(x for x, _ in outline_xz) / n
    mid_z = sum(z for _, z in outline_xz) / n
    for k in range(n):
        (ax, az), (bx, bz) = outline_xz[k], outline_xz[(k + 1) % n]
        outward = np.array((bz - az, 0.0, -(bx - ax)))
        if np.dot(outward, ((ax + bx) / 2 - mid_x, 0.0, (az + bz) / 2 - mid_z)) < 0:
            outward = -outward
        side = side_colors[k] if side_colors is not None else color
        builder.face([(ax, y0, az), (bx, y0, bz), (bx, y1, bz), (ax, y1, az)], outward, color=side)
    if caps:
        builder.face([(x, y1, z) for x, z in outline_xz], (0, 1, 0), color=color)
        builder.face([(x, y0, z) for x, z in outline_xz], (0, -1, 0), color=color)


def octagon(half_width, chamfer):
    """A square of the given half width with its corners cut, as (x, z) corners in order."""
    h, c = half_width, half_width - chamfer
    return [(h, -c), (h, c), (c, h), (-c, h), (-h, c), (-h, -c), (-c, -h), (c, -h)]


# -- transforms ---------------------------------------------------------------

def translation(x, y, z):
    m = np.eye(4)
    m[:3, 3] = (x, y, z)
    return m


def rotation_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]], dtype=np.float64)


def rotation_y(angle):
    c, s = math.cos(angle), math.sin(angle)
    return np.array([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1]], dtype=np.float64)


def scaling(x, y=None, z=None):
    return np.diag([x, x if y is None else y, x if z is None else z, 1.0])

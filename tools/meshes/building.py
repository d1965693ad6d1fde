"""The "building": one segment of the twisting tower (four floors of recessed
neon windows under ledges, light strips on the cut corners), standing on y = 0
and centred on the y axis so the scene can stack and turn copies of it.
Vertex colours carry the look; the stacking is the scene's.
"""

import numpy as np

from meshkit import MeshBuilder, octagon, prism

HALF_WIDTH = 1.2
CHAMFER = 0.3
FLOORS = 4
FLOOR_HEIGHT = 0.5
SEGMENT_HEIGHT = FLOORS * FLOOR_HEIGHT
WINDOWS_PER_FACE = 5
WINDOW_WIDTH = 0.22
WINDOW_SILL = 0.12         # above the floor
WINDOW_HEAD = 0.40
WINDOW_DEPTH = 0.05
LEDGE_HEIGHT = 0.05
LEDGE_OUT = 0.06
STRIP_WIDTH = 0.08
STRIP_OUT = 0.01

WALL = (0.055, 0.065, 0.12)
LEDGE = (0.13, 0.14, 0.22)
REVEAL = (0.03, 0.03, 0.06)
CYAN = (0.18, 0.95, 1.0)
MAGENTA = (1.0, 0.18, 0.82)
WARM = (0.55, 0.45, 0.95)
DARK_GLASS = (0.04, 0.06, 0.15)

# Window light pattern: a fixed choice per window so the tower reads as lived in.
_SEED = 8128


def _window_colours(count):
    rng = np.random.default_rng(_SEED)
    palette = [CYAN, MAGENTA, WARM, DARK_GLASS]
    weights = [0.38, 0.27, 0.1, 0.25]
    return [palette[k] for k in rng.choice(len(palette), size=count, p=weights)]


def _facade(b, origin, along, outward, width, y0, glass_colours):
    """One floor of one main face: wall bands, piers and recessed windows."""
    origin, along, outward = (np.asarray(v, dtype=np.float64) for v in (origin, along, outward))
    up = np.array((0.0, 1.0, 0.0))

    def at(s, t, depth=0.0):
        return origin + along * s + up * (y0 + t) - outward * depth

    def panel(s0, s1, t0, t1, colour):
        b.face([at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)], outward, color=colour)

    panel(0.0, width, LEDGE_HEIGHT, WINDOW_SILL, WALL)
    panel(0.0, width, WINDOW_HEAD, FLOOR_HEIGHT, WALL)
    gap = (width - WINDOWS_PER_FACE * WINDOW_WIDTH) / (WINDOWS_PER_FACE + 1)
    s = 0.0
    for k in range(WINDOWS_PER_FACE):
        panel(s, s + gap, WINDOW_SILL, WINDOW_HEAD, WALL)
        s0, s1 = s + gap, s + gap + WINDOW_WIDTH
        t0, t1 = WINDOW_SILL, WINDOW_HEAD
        b.face([at(s0, t0, WINDOW_DEPTH), at(s1, t0, WINDOW_DEPTH), at(s1, t1, WINDOW_DEPTH),
                at(s0, t1, WINDOW_DEPTH)], outward, color=glass_colours[k])
        reveals = (((s0, t0), (s1, t0), up), ((s1, t1), (s0, t1), -up),
                   ((s0, t1), (s0, t0), along), ((s1, t0), (s1, t1), -along))
        for (sa, ta), (sb, tb), normal in reveals:
            b.face([at(sa, ta), at(sb, tb), at(sb, tb, WINDOW_DEPTH), at(sa, ta, WINDOW_DEPTH)],
                   normal, color=REVEAL)
        s = s1
    panel(s, width, WINDOW_SILL, WINDOW_HEAD, WALL)


def _corner_strip(b, a, c, colour):
    """A thin light strip running the full height of a cut corner face."""
    a = np.array((a[0], 0.0, a[1]))
    c = np.array((c[0], 0.0, c[1]))
    mid = 0.5 * (a + c)
    along = (c - a) / np.linalg.norm(c - a)
    outward = np.array((along[2], 0.0, -along[0]))
    if np.dot(outward, mid) < 0:
        outward = -outward
    lo0 = mid - along * STRIP_WIDTH / 2 + outward * STRIP_OUT
    lo1 = mid + along * STRIP_WIDTH / 2 + outward * STRIP_OUT
    hi0, hi1 = lo0 + (0, SEGMENT_HEIGHT, 0), lo1 + (0, SEGMENT_HEIGHT, 0)
    b.face([lo0, lo1, hi1, hi0], outward, color=colour)
    for edge, side in ((lo0, -along), (lo1, along)):
        base = edge - outward * STRIP_OUT
        b.face([base, edge, edge + (0, SEGMENT_HEIGHT, 0), base + (0, SEGMENT_HEIGHT, 0)], side,
               color=colour)


def build_building():
    b = MeshBuilder()
    outline = octagon(HALF_WIDTH, CHAMFER)
    glass = _window_colours(FLOORS * 4 * WINDOWS_PER_FACE)
    main_faces = []
    corner_faces = []
    for k in range(8):
        a, c = np.array(outline[k]), np.array(outline[(k + 1) % 8])
        (main_faces if abs(np.linalg.norm(c - a) - 2 * (HALF_WIDTH - CHAMFER)) < 1e-9
         else corner_faces).append((a, c))
    for floor in range(FLOORS):
        y0 = floor * FLOOR_HEIGHT
        for f, (a, c) in enumerate(main_faces):
            along = np.array((c[0] - a[0], 0.0, c[1] - a[1]))
            width = np.linalg.norm(along)
            along /= width
            outward = np.array((along[2], 0.0, -along[0]))
            if np.dot(outward, (a[0] + c[0], 0.0, a[1] + c[1])) < 0:
                outward = -outward
            first = (floor * 4 + f) * WINDOWS_PER_FACE
            _facade(b, (a[0], 0.0, a[1]), along, outward, width, y0,
                    glass[first:first + WINDOWS_PER_FACE])
        for a, c in corner_faces:
            b.face([(a[0], y0 + LEDGE_HEIGHT, a[1]), (c[0], y0 + LEDGE_HEIGHT, c[1]),
                    (c[0], y0 + FLOOR_HEIGHT, c[1]), (a[0], y0 + FLOOR_HEIGHT, a[1])],
                   (a[0] + c[0], 0.0, a[1] + c[1]), color=WALL)
        prism(b, octagon(HALF_WIDTH + LEDGE_OUT, CHAMFER), y0, y0 + LEDGE_HEIGHT, color=LEDGE,
              caps=False)
        ring_top = y0 + LEDGE_HEIGHT
        outer = octagon(HALF_WIDTH + LEDGE_OUT, CHAMFER)
        for k in range(8):
            (ax, az), (cx, cz) = outer[k], outer[(k + 1) % 8]
            (ix, iz), (jx, jz) = outline[k], outline[(k + 1) % 8]
            b.face([(ax, ring_top, az), (cx, ring_top, cz), (jx, ring_top, jz), (ix, ring_top, iz)],
                   (0, 1, 0), color=LEDGE)
            b.face([(ax, y0, az), (cx, y0, cz), (jx, y0, jz), (ix, y0, iz)], (0, -1, 0), color=LEDGE)
    for k, (a, c) in enumerate(corner_faces):
        _corner_strip(b, a, c, CYAN if k % 2 == 0 else MAGENTA)
    b.face([(x, SEGMENT_HEIGHT, z) for x, z in outline], (0, 1, 0), color=LEDGE)
    b.face([(x, 0.0, z) for x, z in outline], (0, -1, 0), color=LEDGE)
    return b

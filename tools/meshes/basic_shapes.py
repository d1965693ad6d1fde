"""The small procedural meshes: the faceted "diamond" of the tree, the "donut"
torus, the soft crossed-plane "nebula" puff and the helical "ribbon", all y-up
and centred on the origin. Glow, scrolling and colour are left to materials.
"""

import math

import numpy as np

from meshkit import MeshBuilder, normalize

# -- diamond ------------------------------------------------------------------

DIAMOND_SIDES = 8
DIAMOND_GIRDLE_RADIUS = 0.5
DIAMOND_TABLE = (0.27, 0.32)       # radius, height of the flat top
DIAMOND_PAVILION_RING = (0.32, -0.2)
DIAMOND_CULET_HEIGHT = -0.5


def _ring(radius, y, sides, offset):
    return [np.array((radius * math.cos(2 * math.pi * (k + offset) / sides), y,
                      -radius * math.sin(2 * math.pi * (k + offset) / sides))) for k in range(sides)]


def _facet_away_from(builder, points, inside):
    """A flat facet of a convex gem, turned away from a point inside the gem."""
    centre = np.mean(points, axis=0)
    own = np.cross(points[1] - points[0], points[2] - points[0])
    normal = own if np.dot(own, centre - inside) > 0 else -own
    builder.face(points, normal)


def build_diamond():
    """An eight-fold brilliant cut: table, star crown and two-tier pavilion meeting at a sharp girdle.

    A band of facets round the girdle would be a quarter of the triangles yet only a sliver on screen,
    where a software renderer pays for every triangle of hundreds of diamonds.
    """
    b = MeshBuilder()
    n = DIAMOND_SIDES
    inside = np.array((0.0, 0.0, 0.0))
    girdle = _ring(DIAMOND_GIRDLE_RADIUS, 0.0, n, 0.0)
    table = _ring(DIAMOND_TABLE[0], DIAMOND_TABLE[1], n, 0.5)
    pavilion = _ring(DIAMOND_PAVILION_RING[0], DIAMOND_PAVILION_RING[1], n, 0.5)
    culet = np.array((0.0, DIAMOND_CULET_HEIGHT, 0.0))
    b.face(table, (0.0, 1.0, 0.0))
    for k in range(n):
        nxt = (k + 1) % n
        _facet_away_from(b, [girdle[k], girdle[nxt], table[k]], inside)
        _facet_away_from(b, [table[k], girdle[nxt], table[nxt]], inside)
        _facet_away_from(b, [girdle[k], girdle[nxt], pavilion[k]], inside)
        _facet_away_from(b, [pavilion[k], girdle[nxt], pavilion[nxt]], inside)
        _facet_away_from(b, [pavilion[k], pavilion[nxt], culet], inside)
    return b


# -- donut ----------------------------------------------------------------------

# A tube thinner than a third of the ring radius lets a half-size copy nest
# inside the hole without touching.
DONUT_RING_RADIUS = 1.0
DONUT_TUBE_RADIUS = 0.32
DONUT_RING_SEGMENTS = 80
DONUT_TUBE_SEGMENTS = 36


def build_donut():
    """A torus around the y axis; u runs around the ring, v around the tube."""
    b = MeshBuilder()
    rows, cols = DONUT_RING_SEGMENTS + 1, DONUT_TUBE_SEGMENTS + 1
    pos = np.zeros((rows, cols, 3))
    nrm = np.zeros_like(pos)
    uv = np.zeros((rows, cols, 2))
    for i in range(rows):
        ring = 2 * math.pi * i / DONUT_RING_SEGMENTS
        radial = np.array((math.cos(ring), 0.0, -math.sin(ring)))
        for j in range(cols):
            tube = 2 * math.pi * j / DONUT_TUBE_SEGMENTS
            normal = radial * math.cos(tube) + np.array((0.0, math.sin(tube), 0.0))
            pos[i, j] = radial * DONUT_RING_RADIUS + normal * DONUT_TUBE_RADIUS
            nrm[i, j] = normal
            uv[i, j] = (i / DONUT_RING_SEGMENTS, j / DONUT_TUBE_SEGMENTS)
    b.grid(pos, nrm, uv)
    return b


# -- nebula -----------------------------------------------------------------------

# Drawn additively without depth writes and with face culling off: every plane
# is one-sided and shows from both sides (program "nebula" lights a plane by
# how squarely it faces the eye, whichever side that is), so each vertex is
# shaded once instead of once per side. The vertex colour fades from white at
# the centre to black at the rim (alpha stays 1), so under additive blending
# even a plain shader gives a soft puff instead of a square; UVs allow a
# shader's own falloff.
#
# Program "nebula" discards a fragment whose density^3 * intensity is below
# 1/1024, and the interpolated density never exceeds a triangle's densest
# corner. A triangle whose three corners are below that at the brightest
# intensity a nebula material uses is therefore never seen, yet on a software
# renderer it costs as much to rasterise as a visible one: such triangles are
# left out (a sixth of each plane's triangles, all of them on the rim).
#
# A scene stacks up to a hundred layers and more into a small target, where a
# cell is a few pixels across: there every triangle costs more to set up than
# to fill, so the planes have 6 x 6 cells. The structure noise, sampled at the
# corners, still gets 1.7 to 2.4 corners across each of its cells (the nebula
# materials put 2.5 to 3.5 noise cells across a plane).
NEBULA_HALF_SIZE = 2.0
NEBULA_CELLS = 6
NEBULA_DISCARD_BELOW = 1.0 / 1024.0
NEBULA_BRIGHTEST_INTENSITY = 0.25  # materials "nebula" .. "nebula4" stay at or below it


def _nebula_fade(s, t):
    return max(0.0, 1.0 - (s * s + t * t)) ** 2


def _nebula_invisible(fade):
    return fade ** 3 * NEBULA_BRIGHTEST_INTENSITY < NEBULA_DISCARD_BELOW


def _nebula_plane(b, normal, u_axis, v_axis):
    n = NEBULA_CELLS
    index = np.zeros((n + 1, n + 1), dtype=np.int64)
    invisible = np.zeros((n + 1, n + 1), dtype=bool)
    for i in range(n + 1):
        for j in range(n + 1):
            s, t = 2.0 * i / n - 1.0, 2.0 * j / n - 1.0
            pos = NEBULA_HALF_SIZE * (s * np.asarray(u_axis) + t * np.asarray(v_axis))
            fade = _nebula_fade(s, t)
            invisible[i, j] = _nebula_invisible(fade)
            index[i, j] = b.vertex(pos, np.asarray(normal, dtype=np.float64), (i / n, j / n),
                                   (fade, fade, fade, 1.0))
    # The cells split as MeshBuilder.grid splits them.
    for i in range(n):
        for j in range(n):
            a, bb, c, d = (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)
            for corners in ((a, bb, c), (a, c, d)):
                if not all(invisible[k] for k in corners):
                    b.triangle(*(index[k] for k in corners))


def build_nebula():
    """Three crossed planes, seen from both sides; UV 0..1 on each, rim-fading vertex colour."""
    b = MeshBuilder()
    _nebula_plane(b, (0, 0, 1), (1, 0, 0), (0, 1, 0))
    _nebula_plane(b, (1, 0, 0), (0, 0, -1), (0, 1, 0))
    _nebula_plane(b, (0, 1, 0), (1, 0, 0), (0, 0, -1))
    return b


# -- ribbon -------------------------------------------------------------------------

RIBBON_SEGMENTS = 600
RIBBON_TURNS = 3.0
RIBBON_RADIUS = 5.0
RIBBON_HEIGHT = (-15.0, 15.0)
RIBBON_WIDTH = 0.7
RIBBON_TWISTS = 2.0


def _ribbon_centre(s):
    angle = 2 * math.pi * RIBBON_TURNS * s
    radius = RIBBON_RADIUS + 0.8 * math.sin(2 * math.pi * 4.0 * s)
    y = RIBBON_HEIGHT[0] + (RIBBON_HEIGHT[1] - RIBBON_HEIGHT[0]) * s
    return np.array((radius * math.cos(angle), y, -radius * math.sin(angle)))


def build_ribbon():
    """A thin strip winding up around the y axis and twisting about its own length.

    u runs 0..1 along the length (bottom to top), v 0..1 across the width.
    The ends narrow so a strip that is not faded by its shader still ends softly.
    """
    b = MeshBuilder()
    rows = RIBBON_SEGMENTS + 1
    pos = np.zeros((rows, 2, 3))
    nrm = np.zeros_like(pos)
    uv = np.zeros((rows, 2, 2))
    step = 1.0 / RIBBON_SEGMENTS
    for i in range(rows):
        s = i / RIBBON_SEGMENTS
        centre = _ribbon_centre(s)
        tangent = normalize(_ribbon_centre(min(s + step, 1.0)) - _ribbon_centre(max(s - step, 0.0)))
        outward = normalize(np.array((centre[0], 0.0, centre[2])))
        across = normalize(np.cross(tangent, outward))
        twist = 2 * math.pi * RIBBON_TWISTS * s
        width_dir = math.cos(twist) * across + math.sin(twist) * outward
        half = 0.5 * RIBBON_WIDTH * (0.35 + 0.65 * math.sin(math.pi * s) ** 0.5)
        normal = normalize(np.cross(width_dir, tangent))
        for j, sign in enumerate((-1.0, 1.0)):
            pos[i, j] = centre + sign * half * width_dir
            nrm[i, j] = normal
            uv[i, j] = (s, float(j))
    b.grid(pos, nrm, uv)
    return b

"""The "pylvas" pillar: square plinth, moulded base, fluted tapering shaft and a
Doric-style capital under a square abacus. Centred on the origin with y up, so
a scene lifts it by PILLAR_HALF_HEIGHT to stand it on the floor. No colours:
the material decides the stone.
"""

import math

import numpy as np

from meshkit import MeshBuilder, box, disk, revolve

PILLAR_HALF_HEIGHT = 2.3
SEGMENTS = 48
FLUTES = 16
FLUTE_STEPS = 6            # grid columns per flute
SHAFT_ROWS = 24
FLUTE_DEPTH = 0.07         # fraction of the radius carved out at a flute's middle

PLINTH = (0.56, -2.3, -2.12)           # half width, bottom, top
BASE_PROFILE = [(0.50, -2.12), (0.52, -2.08), (0.50, -2.02), (0.44, -1.99),
                (0.41, -1.95), (0.43, -1.92), (0.42, -1.89), (0.37, -1.87)]
SHAFT = (0.37, 0.31, -1.87, 1.80)      # bottom radius, top radius, bottom, top
CAPITAL_PROFILE = [(0.31, 1.80), (0.34, 1.82), (0.34, 1.86), (0.31, 1.88),
                   (0.32, 1.92), (0.40, 1.98), (0.48, 2.04), (0.52, 2.09), (0.52, 2.12)]
ABACUS = (0.56, 2.12, 2.3)             # half width, bottom, top


def _shaft_radius(y, angle):
    r0, r1, y0, y1 = SHAFT
    t = (y - y0) / (y1 - y0)
    # A gentle swelling (entasis) keeps the taper from looking stiff.
    radius = r0 + (r1 - r0) * t + 0.012 * math.sin(math.pi * t)
    within = (angle * FLUTES / (2 * math.pi)) % 1.0
    return radius * (1.0 - FLUTE_DEPTH * math.sin(math.pi * within))


def _shaft_point(y, angle):
    r = _shaft_radius(y, angle)
    return np.array((r * math.cos(angle), y, -r * math.sin(angle)))


def _fluted_shaft(b):
    """One grid per flute, so the sharp ridges between flutes keep hard edges."""
    _, _, y0, y1 = SHAFT
    eps = 1e-4
    for f in range(FLUTES):
        a0 = 2 * math.pi * f / FLUTES
        pos = np.zeros((FLUTE_STEPS + 1, SHAFT_ROWS + 1, 3))
        nrm = np.zeros_like(pos)
        uv = np.zeros((FLUTE_STEPS + 1, SHAFT_ROWS + 1, 2))
        for i in range(FLUTE_STEPS + 1):
            # Sample just inside the flute so the normal belongs to this flute, not its neighbour.
            local = min(max(i / FLUTE_STEPS, 2 * eps), 1 - 2 * eps)
            angle = a0 + 2 * math.pi * (i / FLUTE_STEPS) / FLUTES
            a_in = a0 + 2 * math.pi * local / FLUTES
            for j in range(SHAFT_ROWS + 1):
                y = y0 + (y1 - y0) * j / SHAFT_ROWS
                pos[i, j] = _shaft_point(y, angle)
                d_angle = _shaft_point(y, a_in + eps) - _shaft_point(y, a_in - eps)
                d_up = _shaft_point(y + eps, a_in) - _shaft_point(y - eps, a_in)
                normal = np.cross(d_angle, d_up)
                if np.dot(normal, (pos[i, j][0], 0.0, pos[i, j][2])) < 0:
                    normal = -normal
                nrm[i, j] = normal
                uv[i, j] = (angle / (2 * math.pi), 0.1 + 0.8 * j / SHAFT_ROWS)
        b.grid(pos, nrm, uv)


def build_pillar():
    b = MeshBuilder()
    half, bottom, top = PLINTH
    box(b, (-half, bottom, -half), (half, top, half))
    revolve(b, BASE_PROFILE, SEGMENTS, smooth=True, v_range=(0.0, 0.1))
    # The flutes cut below the moulding's rim; these disks close the gaps at both ends.
    disk(b, BASE_PROFILE[-1][1], BASE_PROFILE[-1][0], SEGMENTS, up=True)
    _fluted_shaft(b)
    disk(b, CAPITAL_PROFILE[0][1], CAPITAL_PROFILE[0][0], SEGMENTS, up=False)
    revolve(b, CAPITAL_PROFILE, SEGMENTS, smooth=True, v_range=(0.9, 1.0))
    half, bottom, top = ABACUS
    box(b, (-half, bottom, -half), (half, top, half))
    return b

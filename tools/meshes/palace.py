"""The "tajmahal", a palace of our own design: platform with front steps (+z),
eight-sided hall opened by recessed pointed arches, onion dome on a drum, roof
kiosks and four minarets; y up, standing on y = 0. Vertex colours carry the
marble and gold trim; shading is the material's.
"""

import math

import numpy as np

from arches import Arch, Panel
from meshkit import MeshBuilder, box, octagon, prism, revolve

MARBLE = (0.94, 0.92, 0.88)
MARBLE_SHADE = (0.80, 0.78, 0.76)
RECESS = (0.40, 0.38, 0.44)
STONE = (0.86, 0.82, 0.78)
GOLD = (1.0, 0.78, 0.29)

PLATFORM_HALF = 11.5
PLATFORM_TOP = 1.2
PLATFORM_BAND = 0.15               # gold band under the platform's top edge
STEP_COUNT = 3
STEP_HALF_WIDTH = 2.5
STEP_DEPTH = 0.4

HALL_HALF = 6.0
HALL_CHAMFER = 2.0
HALL_TOP = 7.5
CORNICE = (0.12, 0.3)              # how far it juts out, how tall

DRUM = (3.7, 7.8, 9.0)             # radius, bottom, top
DOME_SEGMENTS = 32
# Onion profile as (radius, height) control points, bottom to top.
ONION = [(3.6, 9.0), (4.2, 9.5), (4.45, 10.4), (4.2, 11.4), (3.3, 12.3), (2.0, 13.0),
         (0.9, 13.5), (0.35, 13.85), (0.0, 14.1)]
FINIAL = [(0.0, 14.0), (0.2, 14.1), (0.24, 14.22), (0.11, 14.36), (0.17, 14.48),
          (0.18, 14.6), (0.07, 14.7), (0.035, 14.93), (0.0, 15.0)]

KIOSK_OFFSET = 4.1
KIOSK = (0.9, 7.8, 8.9)
KIOSK_SEGMENTS = 12
MINARET_OFFSET = 10.0
MINARET_SEGMENTS = 12
MINARET_BALCONIES = (4.6, 8.0, 11.0)


def catmull_rom(points, steps):
    """A smooth curve through the points, `steps` samples per span."""
    p = [np.asarray(points[0]) * 2 - np.asarray(points[1])] + [np.asarray(q) for q in points]
    p.append(p[-1] * 2 - p[-2])
    out = []
    for k in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[k - 1], p[k], p[k + 1], p[k + 2]
        for i in range(steps):
            t = i / steps
            out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                              + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t))
    out.append(p[-2])
    return [(max(0.0, float(r)), float(y)) for r, y in out]


def scaled_profile(profile, radius_scale, y_scale, y_from):
    """The profile shrunk and moved so that it starts at height y_from."""
    y0 = profile[0][1]
    return [(r * radius_scale, y_from + (y - y0) * y_scale) for r, y in profile]


def dome(b, profile, segments, centre, colour, steps):
    revolve(b, catmull_rom(profile, steps), segments, colour, smooth=True, center=centre)


# -- platform -----------------------------------------------------------------

def build_platform(b):
    h = PLATFORM_HALF
    box(b, (-h, 0.0, -h), (h, PLATFORM_TOP - PLATFORM_BAND, h), STONE, skip=("-y",))
    band = [(h + 0.06, -h - 0.06), (h + 0.06, h + 0.06), (-h - 0.06, h + 0.06), (-h - 0.06, -h - 0.06)]
    prism(b, band, PLATFORM_TOP - PLATFORM_BAND, PLATFORM_TOP, MARBLE, side_colors=[GOLD] * 4)
    step_rise = PLATFORM_TOP / (STEP_COUNT + 1)
    for k in range(STEP_COUNT):
        z0 = h + STEP_DEPTH * k
        box(b, (-STEP_HALF_WIDTH, 0.0, z0), (STEP_HALF_WIDTH, step_rise * (STEP_COUNT - k), z0 + STEP_DEPTH),
            MARBLE, skip=("-y", "-z"))


# -- hall -------------------------------------------------------------------------

def _small_arch(width):
    return Arch(width, 0.35, 1.75, 2.45, 0.35, MARBLE_SHADE, RECESS)


def _hall_face(b, a, c, height):
    along = np.array((c[0] - a[0], 0.0, c[1] - a[1]))
    width = float(np.linalg.norm(along))
    along /= width
    outward = np.array((along[2], 0.0, -along[0]))
    if np.dot(outward, (a[0] + c[0], 0.0, a[1] + c[1])) < 0:
        outward = -outward
    panel = Panel(b, (a[0], PLATFORM_TOP, a[1]), along, outward)
    half = height / 2
    if width > 4.0:
        side = 1.6
        iwan = Arch(width - 2 * side - 1.4, 0.0, 3.6, 5.55, 1.2, GOLD, MARBLE_SHADE, steps=12)
        panel.arched(side, width - side, 0.0, height, iwan, MARBLE)
        for s0 in (0.0, width - side):
            panel.arched(s0, s0 + side, 0.0, half, _small_arch(1.0), MARBLE)
            panel.arched(s0, s0 + side, half, height, _small_arch(1.0), MARBLE)
    else:
        panel.arched(0.0, width, 0.0, half, _small_arch(1.3), MARBLE)
        panel.arched(0.0, width, half, height, _small_arch(1.3), MARBLE)


def build_hall(b):
    outline = octagon(HALL_HALF, HALL_CHAMFER)
    for k in range(8):
        _hall_face(b, outline[k], outline[(k + 1) % 8], HALL_TOP - PLATFORM_TOP)
    out, tall = CORNICE
    # Offsetting every side by `out` lengthens the cut corners' legs by out * (2 - sqrt 2).
    prism(b, octagon(HALL_HALF + out, HALL_CHAMFER + out * (2 - math.sqrt(2))), HALL_TOP,
          HALL_TOP + tall, MARBLE, side_colors=[GOLD] * 8)


# -- domes ------------------------------------------------------------------------

def build_main_dome(b):
    radius, bottom, top = DRUM
    revolve(b, [(radius, bottom), (radius, top - 0.25)], DOME_SEGMENTS, MARBLE, smooth=False)
    revolve(b, [(radius, top - 0.25), (radius + 0.12, top - 0.2), (radius + 0.12, top),
                (ONION[0][0], top)], DOME_SEGMENTS, GOLD, smooth=False)
    dome(b, ONION, DOME_SEGMENTS, (0.0, 0.0), MARBLE, 4)
    dome(b, FINIAL, 16, (0.0, 0.0), GOLD, 2)


def build_kiosk(b, cx, cz):
    radius, bottom, top = KIOSK
    centre = (cx, cz)
    revolve(b, [(radius, bottom), (radius, top)], KIOSK_SEGMENTS, MARBLE, smooth=False, center=centre)
    revolve(b, [(radius, top), (radius + 0.1, top), (radius + 0.1, top + 0.12),
                (radius * 0.95, top + 0.12)], KIOSK_SEGMENTS, GOLD, smooth=False, center=centre)
    onion = scaled_profile(ONION, radius * 0.95 / ONION[0][0], 0.3, top + 0.12)
    dome(b, onion, KIOSK_SEGMENTS, centre, MARBLE, 2)
    dome(b, scaled_profile(FINIAL, 0.5, 0.5, onion[-1][1] - 0.05), 8, centre, GOLD, 1)


def build_minaret(b, cx, cz):
    centre = (cx, cz)
    n = MINARET_SEGMENTS
    revolve(b, [(1.0, PLATFORM_TOP), (1.0, 1.9), (0.72, 1.9)], 8, MARBLE, smooth=False, center=centre)

    def shaft_radius(y):
        return 0.7 - 0.2 * (y - 1.9) / (MINARET_BALCONIES[-1] - 1.9)

    y = 1.9
    for balcony in MINARET_BALCONIES:
        revolve(b, [(shaft_radius(y), y), (shaft_radius(balcony), balcony)], n, MARBLE, smooth=False,
                center=centre)
        r = shaft_radius(balcony)
        revolve(b, [(r, balcony), (r + 0.4, balcony + 0.1), (r + 0.4, balcony + 0.25), (r, balcony + 0.25)],
                n, GOLD, smooth=False, center=centre)
        y = balcony + 0.25
    r = shaft_radius(MINARET_BALCONIES[-1])
    kiosk_top = y + 0.75
    revolve(b, [(r, y), (r, kiosk_top)], n, MARBLE, smooth=False, center=centre)
    onion = scaled_profile(ONION, r / ONION[0][0], 0.22, kiosk_top)
    dome(b, onion, n, centre, MARBLE, 2)
    dome(b, scaled_profile(FINIAL, 0.4, 0.4, onion[-1][1] - 0.04), 8, centre, GOLD, 1)


def build_palace():
    b = MeshBuilder()
    build_platform(b)
    build_hall(b)
    build_main_dome(b)
    for sx in (-1, 1):
        for sz in (-1, 1):
            build_kiosk(b, sx * KIOSK_OFFSET, sz * KIOSK_OFFSET)
            build_minaret(b, sx * MINARET_OFFSET, sz * MINARET_OFFSET)
    return b

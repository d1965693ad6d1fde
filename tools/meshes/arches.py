"""Wall panels pierced by recessed pointed arches, for the palace: a panel is
split into cells holding at most one convex arch, and the wall around an arch
is filled by rays from a point inside it, so no general polygon triangulation
is needed. Colours and placement are the caller's.
"""

import math

import numpy as np


class Arch:
    """A two-centred pointed arch: opening width, base, springing and apex heights (cell-relative)."""

    def __init__(self, width, base, spring, apex, depth, soffit, back, steps=8):
        self.width, self.base, self.spring, self.apex = width, base, spring, apex
        self.depth, self.soffit, self.back, self.steps = depth, soffit, back, steps

    def outline(self, centre_s, cell_t0):
        """Convex outline in panel coordinates, counter-clockwise with t up."""
        half = self.width / 2
        base, spring, apex = cell_t0 + self.base, cell_t0 + self.spring, cell_t0 + self.apex
        rise = apex - spring
        radius = (rise * rise + half * half) / self.width
        points = [(centre_s - half, base), (centre_s + half, base)]
        # Each side's arc is centred on the springing line towards the other side.
        right_arc_cx = centre_s + half - radius
        left_arc_cx = centre_s - half + radius
        top = math.acos(min(1.0, (centre_s - right_arc_cx) / radius))
        for k in range(self.steps + 1):
            angle = top * k / self.steps
            points.append((right_arc_cx + radius * math.cos(angle), spring + radius * math.sin(angle)))
        for k in range(self.steps - 1, -1, -1):
            angle = math.pi - top * k / self.steps
            points.append((left_arc_cx + radius * math.cos(angle), spring + radius * math.sin(angle)))
        return _without_repeats(points)


def _without_repeats(points):
    kept = []
    for p in points:
        if not kept or math.dist(p, kept[-1]) > 1e-9:
            kept.append(p)
    if math.dist(kept[0], kept[-1]) <= 1e-9:
        kept.pop()
    return kept


def _ray_exit(origin, direction, polygon):
    """Where a ray from inside a convex polygon leaves it."""
    best = None
    ox, oy = origin
    dx, dy = direction
    for k in range(len(polygon)):
        (ax, ay), (bx, by) = polygon[k], polygon[(k + 1) % len(polygon)]
        ex, ey = bx - ax, by - ay
        denom = dx * ey - dy * ex
        if abs(denom) < 1e-12:
            continue
        t = ((ax - ox) * ey - (ay - oy) * ex) / denom
        u = ((ax - ox) * dy - (ay - oy) * dx) / denom
        if t > 1e-12 and -1e-9 <= u <= 1 + 1e-9 and (best is None or t < best):
            best = t
    return (ox + dx * best, oy + dy * best)


class Panel:
    """A wall rectangle placed in the model: origin corner, unit along and outward axes."""

    def __init__(self, builder, origin, along, outward):
        self.b = builder
        self.origin = np.asarray(origin, dtype=np.float64)
        self.along = np.asarray(along, dtype=np.float64)
        self.outward = np.asarray(outward, dtype=np.float64)
        self.up = np.array((0.0, 1.0, 0.0))

    def at(self, s, t, depth=0.0):
        return self.origin + self.along * s + self.up * t - self.outward * depth

    def plain(self, s0, s1, t0, t1, colour):
        self.b.face([self.at(s0, t0), self.at(s1, t0), self.at(s1, t1), self.at(s0, t1)],
                    self.outward, color=colour)

    def arched(self, s0, s1, t0, t1, arch, wall):
        """A cell with one recessed arch centred in it."""
        outline = arch.outline(0.5 * (s0 + s1), t0)
        cell = [(s0, t0), (s1, t0), (s1, t1), (s0, t1)]
        centre = (0.5 * (s0 + s1), t0 + arch.base + 0.4 * (arch.apex - arch.base))
        angles = sorted({round(math.atan2(y - centre[1], x - centre[0]), 12) for x, y in outline + cell})
        rays = [(math.cos(a), math.sin(a)) for a in angles]
        inner = [_ray_exit(centre, d, outline) for d in rays]
        outer = [_ray_exit(centre, d, cell) for d in rays]
        for k in range(len(rays)):
            nxt = (k + 1) % len(rays)
            corners = [inner[k], outer[k], outer[nxt], inner[nxt]]
            kept = _without_repeats(corners)
            if len(kept) >= 3:
                self.b.face([self.at(s, t) for s, t in kept], self.outward, color=wall)
        for k in range(len(outline)):
            (as_, at_), (bs, bt) = outline[k], outline[(k + 1) % len(outline)]
            if arch.base == 0.0 and at_ == t0 and bt == t0:
                continue  # a doorway's floor is whatever the panel stands on
            # The soffit faces the middle of the opening: left of a counter-clockwise edge.
            inward = -self.along * (bt - at_) + self.up * (bs - as_)
            self.b.face([self.at(as_, at_), self.at(bs, bt), self.at(bs, bt, arch.depth),
                         self.at(as_, at_, arch.depth)], inward, color=arch.soffit)
        self.b.face([self.at(s, t, arch.depth) for s, t in outline], self.outward, color=arch.back)

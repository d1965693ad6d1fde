"""Builds every mesh of the demo into data/meshes/, reads each file back to
check it and prints its counts and bounding box; exits 1 on a failed check.
Usage: make_meshes.py [--out DIR] [--preview DIR] [--only NAME ...]
(--preview renders PNG contact sheets for eyeballing; never into data/).
"""

import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import meshio  # noqa: E402
from basic_shapes import build_diamond, build_donut, build_nebula, build_ribbon  # noqa: E402
from building import build_building  # noqa: E402
from logo import build_logo  # noqa: E402
from palace import build_palace  # noqa: E402
from pillar import build_pillar  # noqa: E402

SURFACE = meshio.LAYOUT_SURFACE
COLOURED = meshio.LAYOUT_COLOURED_SURFACE

# name, builder, file format, vertex colours, triangle budget
MESHES = [
    ("diamond", build_diamond, "kpl", False, 200),
    ("donut", build_donut, "kpl", False, 20000),
    ("nebula", build_nebula, "kpl", True, 20000),
    ("building", build_building, "obj", True, 20000),
    ("ribbon", build_ribbon, "kpl", False, 20000),
    ("mokvart", build_logo, "kpl", False, 30000),
    ("pylvas", build_pillar, "obj", False, 20000),
    ("tajmahal", build_palace, "obj", True, 30000),
]

# Scenes draw these with face culling off, so their previews show both sides.
DRAWN_TWO_SIDED = {"ribbon", "nebula"}
# Their programs hold each triangle's light flat from its last corner, so triangles share corners.
DRAWN_FLAT = {"diamond"}


def repo_root():
    return os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def write(path, name, builder, kind, coloured):
    if kind == "kpl":
        meshio.write_kpl(path, builder, COLOURED if coloured else SURFACE, flat=name in DRAWN_FLAT)
    else:
        meshio.write_obj(path, builder, name, coloured)


def check(path, name, kind, coloured, budget):
    if kind == "kpl":
        problems, vertices, triangles, points, corner_p, corner_n = meshio.check_kpl(
            path, COLOURED if coloured else SURFACE)
    else:
        problems, vertices, triangles, points, corner_p, corner_n = meshio.check_obj(path, coloured)
        triangles = len(corner_p)
    wrong, degenerate = meshio.winding_faults(corner_p, corner_n)
    if wrong:
        problems.append("%d triangles wound against their normals" % wrong)
    if degenerate:
        problems.append("%d zero-area triangles" % degenerate)
    flat_wrong = meshio.flat_faults(corner_p, corner_n) if name in DRAWN_FLAT else 0
    if flat_wrong:
        problems.append("%d triangles whose last corner does not carry their own normal" % flat_wrong)
    if triangles > budget:
        problems.append("%d triangles over the budget of %d" % (triangles, budget))
    return problems, vertices, triangles, points, corner_p, corner_n


def preview_colours(path, kind, coloured, triangles):
    if kind == "obj" and coloured:
        colours = meshio.read_obj(path)[1]
        return np.concatenate([colours, np.ones(colours.shape[:2] + (1,))], axis=2)
    if kind == "kpl" and coloured:
        _, vertices, indices = meshio.read_kpl(path)
        return vertices[indices.reshape(-1, 3)][:, :, 4:8].astype(np.float64)
    tint = np.array((1.0, 0.8, 0.35, 1.0)) if kind == "kpl" else np.array((0.9, 0.9, 0.9, 1.0))
    return np.broadcast_to(tint, (triangles, 3, 4))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(repo_root(), "data", "meshes"))
    parser.add_argument("--preview", help="directory for PNG previews")
    parser.add_argument("--only", nargs="*", help="mesh names to build")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    failed = False
    for name, build, kind, coloured, budget in MESHES:
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, "%s.%s" % (name, kind))
        write(path, name, build(), kind, coloured)
        problems, vertices, triangles, points, corner_p, corner_n = check(path, name, kind, coloured, budget)
        lo, hi = points.min(axis=0), points.max(axis=0)
        print("%-9s %-4s %6d vertices %6d triangles  box (%.3f %.3f %.3f) .. (%.3f %.3f %.3f)"
              "  volume %.3f" % (name, kind, vertices, triangles, *lo, *hi,
                                meshio.signed_volume(corner_p)))
        for problem in problems:
            print("  FAULT %s: %s" % (os.path.basename(path), problem))
        failed |= bool(problems)
        if args.preview:
            import preview
            os.makedirs(args.preview, exist_ok=True)
            if name in DRAWN_FLAT:  # lit as the program lights it: by the last corner's normal
                corner_n = np.repeat(corner_n[:, 2:3], 3, axis=1)
            preview.contact_sheet(os.path.join(args.preview, name + ".png"), name, corner_p, corner_n,
                                  preview_colours(path, kind, coloured, triangles),
                                  cull=name not in DRAWN_TWO_SIDED)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

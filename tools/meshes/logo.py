"""The "mokvart" logo: MOKVART in block letters drawn on a grid of full and
diagonal half cells, extruded into a flat-shaded solid with no bevels. Laid in
the x/-z plane facing +y, because the scenes stand it up with a quarter turn
about x. Colour comes from the material.
"""

import numpy as np

from meshkit import MeshBuilder, rotation_x

LETTERS = {
    "M": ["##b..a##",
          "###ba###",
          "##d##c##",
          "##.dc.##",
          "##....##",
          "##....##",
          "##....##"],
    "O": ["a####b",
          "##..##",
          "##..##",
          "##..##",
          "##..##",
          "##..##",
          "d####c"],
    "K": ["##..##",
          "##.a#c",
          "##a#c.",
          "####..",
          "##d#b.",
          "##.d#b",
          "##..##"],
    "V": ["##..##",
          "##..##",
          "##..##",
          "##..##",
          "d#ba#c",
          ".d##c.",
          "..dc.."],
    "A": [".a##b.",
          "a#..#b",
          "##..##",
          "######",
          "##..##",
          "##..##",
          "##..##"],
    "R": ["#####b",
          "##..##",
          "##..##",
          "#####c",
          "####b.",
          "##.d#b",
          "##..##"],
    "T": ["######",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "..##.."],
}

WORD = "MOKVART"
LETTER_GAP_CELLS = 1
CELL_SIZE = 0.125          # model units per grid cell: the word is 6.25 wide, 0.875 tall
DEPTH_CELLS = 1.6          # extrusion depth in cells

# Quarter triangles of a cell, in doubled grid units (corners even, centre odd),
# counter-clockwise with y up: north, east, south, west.
_QUARTERS = {
    "N": ((0, 2), (1, 1), (2, 2)),
    "E": ((2, 2), (1, 1), (2, 0)),
    "S": ((2, 0), (1, 1), (0, 0)),
    "W": ((0, 0), (1, 1), (0, 2)),
}
_CELL_QUARTERS = {"#": "NESW", "a": "SE", "b": "SW", "c": "NW", "d": "NE", ".": ""}


def _ccw(tri):
    (ax, ay), (bx, by), (cx, cy) = tri
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0


def word_triangles(word=WORD):
    """Counter-clockwise 2D triangles of the word in doubled grid units, y up."""
    triangles = []
    x0 = 0
    for letter in word:
        rows = LETTERS[letter]
        height = len(rows)
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                for quarter in _CELL_QUARTERS[cell]:
                    tri = tuple((2 * (x0 + c) + dx, 2 * (height - 1 - r) + dy)
                                for dx, dy in _QUARTERS[quarter])
                    tri = tri if _ccw(tri) else (tri[0], tri[2], tri[1])
                    triangles.append(tri)
        x0 += len(rows[0]) + LETTER_GAP_CELLS
    return triangles, x0 - LETTER_GAP_CELLS, len(LETTERS[word[0]])


def build_logo():
    triangles, width_cells, height_cells = word_triangles()
    half = 0.5 * CELL_SIZE
    offset = np.array((width_cells, height_cells)) * 0.5 * 2

    def place(p, z):
        x, y = (np.array(p) - offset) * half
        return (x, y, z)

    front_z = 0.5 * DEPTH_CELLS * CELL_SIZE
    b = MeshBuilder()
    edges = {}
    for tri in triangles:
        b.face([place(p, front_z) for p in tri], (0, 0, 1))
        b.face([place(p, -front_z) for p in tri], (0, 0, -1))
        for k in range(3):
            edges[(tri[k], tri[(k + 1) % 3])] = True
    for (a, c) in edges:
        if (c, a) in edges:
            continue
        # Interior lies left of a counter-clockwise edge, so outward is to its right.
        dx, dy = c[0] - a[0], c[1] - a[1]
        outward = (dy, -dx, 0.0)
        b.face([place(a, front_z), place(c, front_z), place(c, -front_z), place(a, -front_z)],
               outward)
    # Text up (+y) becomes -z and the front (+z) becomes +y: the inverse of the
    # quarter turn about x that the scenes apply when drawing.
    return b.transform(rotation_x(-np.pi / 2))

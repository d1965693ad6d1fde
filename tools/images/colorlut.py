"""Writes the demo's colour look-up tables: data/colorlut.png (identity) and
data/colorlut_saturate.png (saturation x1.3 around Rec.709 luma).

A table is a 32x32x32 cube stored as a 1024x32 image: 32 slices of 32x32
side by side. The demo rebuilds the cube so that texel (x, y, z) is image
pixel (column y*32 + x, row z), counting rows from the top of the file; so
red runs along each slice, green picks the slice and blue picks the row.
After writing, each file is decoded again and checked against that layout.
"""

import numpy as np
from PIL import Image

import imagekit as ik

N = 32
SATURATION = 1.3
LUMA = np.array([0.2126, 0.7152, 0.0722], np.float32)


def cube_coordinates():
    """Float colours of every image pixel: shape (N rows, N*N columns, 3)."""
    col = np.arange(N * N)
    r = (col % N).astype(np.float32)[None, :].repeat(N, axis=0)
    g = (col // N).astype(np.float32)[None, :].repeat(N, axis=0)
    b = np.arange(N, dtype=np.float32)[:, None].repeat(N * N, axis=1)
    return np.stack([r, g, b], axis=2) / (N - 1)


def identity():
    return ik.to8(cube_coordinates())


def saturate():
    rgb = cube_coordinates()
    luma = (rgb * LUMA).sum(axis=2, keepdims=True)
    return ik.to8(luma + (rgb - luma) * SATURATION)


def cube_from_file(path):
    """The cube the demo builds from the file: cube[z, y, x] = pixel(y*N + x, z)."""
    px = np.asarray(Image.open(path).convert("RGBA"))
    assert px.shape[:2] == (N, N * N), px.shape
    return px[:N, :N * N, :3].reshape(N, N, N, 3)


def check_identity(path):
    cube = cube_from_file(path).astype(np.int32)
    z, y, x = np.meshgrid(np.arange(N), np.arange(N), np.arange(N), indexing="ij")
    expect = np.floor(np.stack([x, y, z], axis=3) * 255.0 / (N - 1) + 0.5).astype(np.int32)
    if not np.array_equal(cube, expect):
        raise SystemExit("%s: texel (x, y, z) does not hold colour (x, y, z)" % path)


def check_saturate(path, identity_path):
    cube = cube_from_file(path).astype(np.int32)
    base = cube_from_file(identity_path).astype(np.int32)
    grey = (base[..., 0] == base[..., 1]) & (base[..., 1] == base[..., 2])
    if not np.array_equal(cube[grey], base[grey]):
        raise SystemExit("%s: greys must map to themselves" % path)
    chroma = cube.max(axis=3) - cube.min(axis=3)
    base_chroma = base.max(axis=3) - base.min(axis=3)
    if (chroma < base_chroma - 1).any() or not (chroma > base_chroma + 1).any():
        raise SystemExit("%s: colours are not more saturated than the identity" % path)


def main():
    ident = ik.save_png(identity(), "colorlut.png")
    sat = ik.save_png(saturate(), "colorlut_saturate.png")
    check_identity(ident)
    check_saturate(sat, ident)
    print("colour tables check out: identity maps every texel to its own coordinate")


if __name__ == "__main__":
    main()

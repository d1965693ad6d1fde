"""Draws the two screen-space textures the final combining pass samples:
data/textures/glass.png (a tileable smear-and-dust mask that modulates the
bloom, like a dirty lens) and data/textures/vinjetti.png (the vignette: white
centre, darker edges). Both are greyscale.

The demo loads every texture as sRGB, so the shapes are designed as linear
light and encoded to sRGB here; the shaders then see the intended curve.
Fixed seeds keep every run byte-identical.
"""

import numpy as np

import imagekit as ik

GLASS_SIZE = 1024
VIGNETTE_SIZE = 512


def fold(big, size, margin):
    """Wrap the margins of an oversized canvas back onto its centre, so shapes
    drawn across an edge continue on the opposite side (the glass tiles)."""
    wrap = (np.arange(big.shape[0]) - margin) % size
    rows = np.zeros((size, big.shape[1]), np.float32)
    np.add.at(rows, wrap, big)
    out = np.zeros((size, size), np.float32)
    np.add.at(out.T, wrap, rows.T)
    return out


def glass():
    rng = np.random.default_rng(20260417)
    n = GLASS_SIZE
    # Broad haze: the film every lens collects.
    haze = ik.periodic_noise((n, n), rng, power=3.2)
    value = 0.04 + 0.10 * haze ** 2

    # Wipe marks: streaky noise along a few directions, shown only in patches.
    for angle in (0.35, 2.2, 1.1):
        streak = ik.periodic_noise((n, n), rng, power=2.2, aniso=(angle, 9.0))
        patch = ik.smoothstep(0.55, 0.8, ik.periodic_noise((n, n), rng, power=3.5))
        value += 0.22 * ik.smoothstep(0.45, 0.85, streak) * patch

    # Dried droplets and smudges: soft round blobs with brighter rims.
    margin = 64
    big = np.zeros((n + 2 * margin, n + 2 * margin), np.float32)
    ys, xs = np.mgrid[0:big.shape[0], 0:big.shape[1]].astype(np.float32)
    for _ in range(24):
        cx, cy = rng.uniform(margin, n + margin, 2)
        r = rng.uniform(8, 40)
        box = (slice(int(max(0, cy - r - 8)), int(cy + r + 9)),
               slice(int(max(0, cx - r - 8)), int(cx + r + 9)))
        d = np.hypot(xs[box] - cx, ys[box] - cy) / r
        ring = np.exp(-((d - 0.85) / 0.25) ** 2) * 0.5 + np.clip(1 - d, 0, 1) * 0.3
        big[box] += ring * rng.uniform(0.08, 0.25)

    # Dust: many specks, a few of them large and bright.
    for _ in range(900):
        cx, cy = rng.uniform(margin, n + margin, 2)
        r = rng.pareto(2.5) * 0.6 + 0.5
        box = (slice(int(max(0, cy - 3 * r - 2)), int(cy + 3 * r + 3)),
               slice(int(max(0, cx - 3 * r - 2)), int(cx + 3 * r + 3)))
        d2 = ((xs[box] - cx) ** 2 + (ys[box] - cy) ** 2) / (r * r)
        big[box] += np.exp(-d2) * rng.uniform(0.25, 1.0)

    # Hair-thin scratches: gentle arcs, wrapped around the tile.
    scratches = np.zeros((n, n), np.float32)
    for _ in range(10):
        cx, cy = rng.uniform(0, n, 2)
        rad = rng.uniform(80, 400)
        a0 = rng.uniform(0, 2 * np.pi)
        a = np.linspace(a0, a0 + rng.uniform(0.15, 0.5), 600)
        ix = np.floor(cx + rad * np.cos(a)).astype(int) % n
        iy = np.floor(cy + rad * np.sin(a)).astype(int) % n
        scratches[iy, ix] = 0.3
    value += ik.blur(scratches, 0.6) * 2.0
    value += np.clip(fold(big, n, margin), 0, 1.2)
    return ik.to8(ik.srgb_encode(np.clip(value, 0, 1)))


def vinjetti():
    rng = np.random.default_rng(512)
    n = VIGNETTE_SIZE
    c = (np.arange(n, dtype=np.float32) + 0.5) / n * 2 - 1
    x, y = np.meshgrid(c, c)
    # Slightly squarer than a circle, so the stretched frame darkens its corners most.
    r = (np.abs(x) ** 2.5 + np.abs(y) ** 2.5) ** (1 / 2.5)
    linear = 1.0 - 0.65 * ik.smoothstep(0.3, 1.3, r) ** 1.3
    encoded = ik.srgb_encode(linear) * 255.0
    # Half a step of noise hides banding in the smooth falloff.
    encoded += rng.uniform(-0.5, 0.5, encoded.shape)
    return np.clip(np.floor(encoded + 0.5), 0, 255).astype(np.uint8)


def main():
    ik.save_png(glass(), "textures", "glass.png")
    ik.save_png(vinjetti(), "textures", "vinjetti.png")


if __name__ == "__main__":
    main()

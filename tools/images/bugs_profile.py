"""Prints the GLSL constants of the firefly sprite that shader "kasaus" draws
without reading textures/bugs.png.

The swarm's sprites are 20 pixels across at most, so each one reads a single
mip level of the sprite, level 2 (16x16) or smaller. This script rebuilds
what the sampler returns there: the sprite from bugs.py, flipped as the
texture map loads it, decoded from sRGB, reduced level by level in linear
light with straight alpha (as mipmap generation does), read bilinearly with
repeat wrapping over the drawn middle of the quad, and added as the swarm's
blending adds it (colour times alpha). That light is fitted, per level, by a
sharp and a wide round glow about one centre, whose colours are solved by
least squares: the fit keeps each level's total colour, which is what makes
the swarm olive-green and not gold.

    cd tools/images && /usr/bin/python3 bugs_profile.py
"""

import numpy as np

import bugs

LEVELS = range(2, 7)  # 16x16 down to 1x1
DRAWN_PART = 0.8      # the middle of the quad the swarm draws, as in kasaus.glsl
GRID = 64             # sample points across the drawn part
SHARP = np.linspace(0.02, 0.2, 19)
WIDE = np.linspace(0.1, 2.0, 39)


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def mip_chain(rgba8):
    px = rgba8.astype(np.float64) / 255.0
    px[..., :3] = srgb_to_linear(px[..., :3])
    chain = [px]
    while chain[-1].shape[0] > 1:
        p = chain[-1]
        chain.append(0.25 * (p[0::2, 0::2] + p[1::2, 0::2] + p[0::2, 1::2] + p[1::2, 1::2]))
    return chain


def bilinear_repeat(level, s, t):
    n = level.shape[0]
    x, y = s * n - 0.5, t * n - 0.5
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    fx, fy = (x - x0)[..., None], (y - y0)[..., None]

    def at(i, j):
        return level[j % n, i % n]

    return ((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
            (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy)


def fit_level(light, s, t):
    """Sharp and wide glows about the light's centroid; returns the fit and its error."""
    weight = light.sum(axis=2)
    centre = np.array([(weight * s).sum(), (weight * t).sum()]) / weight.sum()
    r2 = (s - centre[0]) ** 2 + (t - centre[1]) ** 2
    target = light.reshape(-1, 3)
    best = None
    for a in SHARP:
        for b in WIDE:
            if b <= a:
                continue
            basis = np.stack([np.exp(-r2 / a**2).ravel(), np.exp(-r2 / b**2).ravel()], axis=1)
            colours, *_ = np.linalg.lstsq(basis, target, rcond=None)
            colours = np.maximum(colours, 0.0)
            err = np.abs(basis @ colours - target).sum()
            if best is None or err < best[0]:
                best = (err, a, b, colours)
    err, a, b, colours = best
    return centre, a, b, colours, err / target.sum()


def main():
    sprite = bugs.sprite()[::-1]  # the texture map flips images on load: row 0 is t = 0
    chain = mip_chain(sprite)
    q = (np.arange(GRID) + 0.5) / GRID
    s, t = np.meshgrid(0.5 + (q - 0.5) * DRAWN_PART, 0.5 + (q - 0.5) * DRAWN_PART)

    rows = []
    for lvl in LEVELS:
        texel = bilinear_repeat(chain[lvl], s, t)
        light = texel[..., :3] * texel[..., 3:]
        centre, a, b, colours, err = fit_level(light, s, t)
        rows.append((lvl, centre, a, b, colours, err))

    def vec(v):
        return "vec%d(%s)" % (len(v), ", ".join("%.4f" % x for x in v))

    print("// Fitted by tools/images/bugs_profile.py, mip levels %d to %d." % (LEVELS[0], LEVELS[-1]))
    for name, pick in [("kSpriteCentre", lambda r: r[1]),
                       ("kSpriteSharpColour", lambda r: r[4][0]),
                       ("kSpriteWideColour", lambda r: r[4][1]),
                       ("kSpriteWidths", lambda r: [1.0 / r[2]**2, 1.0 / r[3]**2])]:
        items = ",\n    ".join(vec(pick(r)) for r in rows)
        kind = "vec3" if "Colour" in name else "vec2"
        print("const %s %s[%d] = %s[](\n    %s);" % (kind, name, len(rows), kind, items))
    for lvl, _, _, _, _, err in rows:
        print("// level %d: mean absolute error %.1f %% of the light" % (lvl, 100 * err))


if __name__ == "__main__":
    main()

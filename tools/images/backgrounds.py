"""Paints the two full-screen layers behind the closing logo:
data/textures/bigbg.png, an opaque deep blue-black sky with nebula clouds and
stars, and data/textures/bigbg2.png, a mostly black layer of light streaks,
aurora ribbons and near sparkles that the scene adds on top (black adds
nothing) and slides at twice the speed for parallax.

Both are 2048x1024 RGB; the loader adds opaque alpha. Fixed seeds make every
run byte-identical.
"""

import numpy as np

import imagekit as ik

W, H = 2048, 1024


def star_field(shape, rng, count, size_range, bright_range, tint_spread=0.25):
    """Additive RGB of small gaussian stars with slightly varied colours."""
    h, w = shape
    out = np.zeros((h, w, 3), np.float32)
    warm = np.array([1.0, 0.85, 0.6], np.float32)
    cool = np.array([0.7, 0.85, 1.0], np.float32)
    for _ in range(count):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        s = rng.uniform(*size_range)
        b = rng.uniform(*bright_range) ** 2.2
        k = rng.uniform(0, 1)
        col = (warm * k + cool * (1 - k)) * tint_spread + (1 - tint_spread)
        rad = int(s * 3 + 2)
        x0, x1 = max(0, int(cx) - rad), min(w, int(cx) + rad + 1)
        y0, y1 = max(0, int(cy) - rad), min(h, int(cy) + rad + 1)
        ys, xs = np.mgrid[y0:y1, x0:x1].astype(np.float32)
        g = np.exp(-((xs + 0.5 - cx) ** 2 + (ys + 0.5 - cy) ** 2) / (2 * s * s))
        out[y0:y1, x0:x1] += g[..., None] * col * b
    return out


def flare(shape, cx, cy, length, color, strength):
    """A bright star with a soft glow and a four-point diffraction cross."""
    h, w = shape
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    dx, dy = xs - cx, ys - cy
    r = np.hypot(dx, dy)
    glow = np.exp(-(r / (length * 0.08)) ** 2) + 0.25 * np.exp(-(r / (length * 0.3)) ** 2)
    cross = (np.exp(-np.abs(dy) / 1.0) * np.exp(-np.abs(dx) / (length * 0.45)) +
             np.exp(-np.abs(dx) / 1.0) * np.exp(-np.abs(dy) / (length * 0.45)))
    return (glow + 0.7 * cross)[..., None] * np.asarray(color) * strength


def back_layer():
    rng = np.random.default_rng(7301)
    ys = np.linspace(0, 1, H, dtype=np.float32)[:, None, None]
    # Sky: black at the top, a faint blue glow towards the lower third.
    sky = ik.NIGHT * (1 - ys) + ik.NAVY * ys * 1.1
    img = np.broadcast_to(sky, (H, W, 3)).copy()

    density = ik.periodic_noise((H, W), rng, power=3.0)
    detail = ik.periodic_noise((H, W), rng, power=2.2)
    hue = ik.periodic_noise((H, W), rng, power=3.6)
    lanes = ik.periodic_noise((H, W), rng, power=2.6, aniso=(0.3, 3.0))

    # The nebula hugs a diagonal band across the frame, like a galaxy arm.
    xs = np.linspace(0, 1, W, dtype=np.float32)[None, :]
    band = np.exp(-((ys[..., 0] - 0.6 + 0.3 * (xs - 0.5)) / 0.34) ** 2)
    cloud = ik.smoothstep(0.28, 0.8, density * 0.7 + detail * 0.3) * band
    cloud *= 1.0 - 0.75 * ik.smoothstep(0.5, 0.75, lanes)  # dark dust lanes
    h = ik.smoothstep(0.3, 0.7, hue)[..., None]
    nebula_col = ik.MAGENTA_DEEP * 0.9 * (1 - h) + ik.CYAN_DEEP * h
    img += nebula_col * (cloud ** 1.3)[..., None] * 0.7
    # A warmer, brighter core where the cloud is densest.
    img += (ik.MAGENTA * 0.7 + ik.GOLD * 0.3) * (cloud ** 3)[..., None] * 0.3

    stars = star_field((H, W), rng, 5200, (0.45, 0.9), (0.15, 0.9))
    stars += star_field((H, W), rng, 260, (0.8, 1.4), (0.5, 1.0))
    # Fewer stars show through the dust lanes.
    stars *= (1.0 - 0.6 * ik.smoothstep(0.5, 0.75, lanes))[..., None]
    img += stars
    for _ in range(9):
        cx, cy = rng.uniform(80, W - 80), rng.uniform(60, H - 60)
        img += flare((H, W), cx, cy, rng.uniform(30, 70), ik.WHITE * 0.7 + ik.CYAN * 0.3,
                     rng.uniform(0.5, 0.9))
    return ik.to8(img)


def front_layer():
    rng = np.random.default_rng(7302)
    img = np.zeros((H, W, 3), np.float32)
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    u, v = xs / W, ys / H

    # Light ribbons: thin bright threads in a soft haze, with a faint curtain above.
    for k, (base, amp, freq, phase, col, gain) in enumerate([
            (0.40, 0.035, 1.3, 0.4, ik.CYAN, 0.45),
            (0.52, 0.03, 1.9, 2.0, ik.MAGENTA, 0.35),
            (0.66, 0.025, 1.1, 4.1, ik.CYAN_DEEP, 0.3)]):
        centre = base + amp * np.sin(2 * np.pi * (u * freq) + phase) + \
            0.02 * np.sin(2 * np.pi * u * freq * 3.7 + phase * 2)
        d = (v - centre) * H
        ribbon = np.exp(-(d / 3.5) ** 2) * 0.9 + np.exp(-(d / 45.0) ** 2) * 0.35 + \
            np.where(d < 0, np.exp(-(np.abs(d) / 160.0) ** 1.5), 0.0) * 0.25
        rays = ik.periodic_noise((H, W), rng, power=1.6, aniso=(0.0, 0.06))
        curtain = 0.25 + 0.75 * ik.smoothstep(0.3, 0.8, rays)
        fade = 0.4 + 0.6 * np.abs(np.sin(np.pi * (u * 1.3 + k * 0.3)))
        img += np.asarray(col) * (ribbon * curtain * fade * gain)[..., None]

    # Light shafts falling from the upper left.
    ang = 0.42
    across = (xs * np.cos(ang) - ys * np.sin(ang)) / W
    shafts = np.zeros((H, W), np.float32)
    for _ in range(7):
        pos, width, gain = rng.uniform(-0.1, 0.8), rng.uniform(0.005, 0.03), rng.uniform(0.1, 0.3)
        shafts += np.exp(-((across - pos) / width) ** 2) * gain
    shafts *= np.clip(1.0 - v * 1.3, 0, 1) ** 1.5
    img += (ik.GOLD_PALE * 0.5 + ik.CYAN * 0.5) * shafts[..., None]

    # Near sparkles: bigger, sparser and brighter than the back layer's stars.
    img += star_field((H, W), rng, 160, (1.0, 2.2), (0.5, 1.0), tint_spread=0.6)
    for _ in range(5):
        cx, cy = rng.uniform(100, W - 100), rng.uniform(80, H - 80)
        img += flare((H, W), cx, cy, rng.uniform(50, 110), ik.GOLD_PALE, rng.uniform(0.6, 1.0))
    # Keep black truly black, so the added layer leaves the sky clean.
    img = np.where(img < 1.0 / 255, 0.0, img)
    return ik.to8(img)


def main():
    ik.save_png(back_layer(), "textures", "bigbg.png")
    ik.save_png(front_layer(), "textures", "bigbg2.png")


if __name__ == "__main__":
    main()

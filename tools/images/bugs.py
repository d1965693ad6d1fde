"""Draws data/textures/bugs.png: the sprite for each of the 10000 tiny quads
of the swarm scene, a firefly seen as a glowing dot with faint wings.

One 64x64 RGBA sprite filling the quad's 0..1 texture square; the border is
fully transparent so mipmaps and repeat wrapping never bleed a frame edge.
Drawn with straight (not premultiplied) alpha, so it works blended or added.
"""

import numpy as np

import imagekit as ik

SIZE = 64
SUPER = 4  # drawn larger and reduced, for smooth edges on a tiny sprite


def sprite():
    n = SIZE * SUPER
    c = (np.arange(n, dtype=np.float32) + 0.5) / n * 2 - 1
    x, y = np.meshgrid(c, c)
    cv = ik.Canvas(n, n)

    # Wings: two faint cyan ellipses above the light, tilted outwards.
    for side in (-1, 1):
        ang = side * 0.55
        wx, wy = x - side * 0.2, y + 0.22
        u = wx * np.cos(ang) + wy * np.sin(ang)
        v = -wx * np.sin(ang) + wy * np.cos(ang)
        d = np.hypot(u / 0.13, v / 0.3)
        wing = ik.smoothstep(1.0, 0.8, d)
        cv.over(ik.CYAN * 0.8 + ik.WHITE * 0.2, wing * 0.28)
        cv.over(ik.CYAN, ik.smoothstep(0.12, 0.0, np.abs(d - 0.95)) * 0.35)

    # Body: a small dark capsule behind the lantern.
    body = np.hypot(x / 0.07, (y + 0.1) / 0.2)
    cv.over(ik.NAVY, ik.smoothstep(1.0, 0.8, body) * 0.85)

    # The lantern: gold halo fading to green-cyan at the rim, white-hot core.
    r = np.hypot(x / 0.9, (y - 0.12) / 0.9)
    halo = np.exp(-(r / 0.28) ** 2) * 0.9 + np.exp(-(r / 0.6) ** 2) * 0.25
    halo *= ik.smoothstep(1.0, 0.85, np.hypot(x, y))  # clear border
    t = np.clip(r / 0.6, 0, 1)[..., None]
    halo_col = ik.GOLD * (1 - t) + np.array([0.55, 1.0, 0.6], np.float32) * t
    cv.over(halo_col, halo)
    core = np.exp(-(np.hypot(x, y - 0.12) / 0.09) ** 2)
    cv.over(ik.GOLD_PALE * 0.5 + ik.WHITE * 0.5, core)

    px = cv.px.reshape(SIZE, SUPER, SIZE, SUPER, 4).mean(axis=(1, 3))
    small = ik.Canvas(SIZE, SIZE)
    small.px = px
    out = small.rgba8()
    out[0, :, 3] = out[-1, :, 3] = out[:, 0, 3] = out[:, -1, 3] = 0
    return out


def main():
    ik.save_png(sprite(), "textures", "bugs.png")


if __name__ == "__main__":
    main()

"""Draws the demo's title cards into data/textures/: transparent 1920x1080
RGBA images that the timeline fades over the running scene.

Usage: python3 cards.py [card ...]   (no names: every card)
Each card is one idea, lit in the show's neon-and-gold palette, with a dark
soft halo under the lettering so it reads over bright frames. Nothing is
random here, so every run writes the same bytes.
"""

import sys

import numpy as np

import imagekit as ik
from imagekit import (CYAN, CYAN_DEEP, GOLD, GOLD_DEEP, GOLD_PALE, MAGENTA, MAGENTA_DEEP,
                      NAVY, NIGHT, WHITE)

W, H = 1920, 1080


def tint(color, amount):
    """Colour pushed towards white: the hot core of a neon tube."""
    return WHITE * amount + np.asarray(color) * (1.0 - amount)


def ink_rows(mask):
    rows = np.nonzero(mask.max(axis=1) > 0.05)[0]
    return (rows[0], rows[-1]) if rows.size else (0, 1)


def neon(cv, mask, color, size, core=0.55, halo=0.7, wide=None, deep=None):
    """Neon lettering: dark halo, wide colour bloom, tight glow, pale core.
    With `deep`, big letters get a ramp from a pale top to `deep` at the
    bottom and a bright inner rim, so a large area does not read as flat."""
    cv.shadow(mask, size * 0.10, strength=halo)
    cv.glow(mask, size * 0.22, wide if wide is not None else color, strength=0.8)
    cv.glow(mask, size * 0.05, color, strength=1.6)
    cv.over(color, ik.dilate(mask, max(1.5, size * 0.012)))
    if deep is None:
        cv.over(tint(color, core), mask)
        return
    top, bottom = ink_rows(mask)
    ys = np.arange(cv.h, dtype=np.float32)[:, None, None]
    t = np.clip((ys - top) / max(1.0, bottom - top), 0, 1)
    ramp = tint(color, core) * (1 - t) + np.asarray(deep) * t
    cv.over(np.broadcast_to(ramp, (cv.h, cv.w, 3)), mask)
    rim = mask * ik.dilate(1.0 - mask, size * 0.02)
    cv.over(tint(color, 0.8), rim)


def gold_gradient(shape, top, bottom, horizon=0.56):
    """Vertical chrome-gold ramp between rows top and bottom: pale to deep above
    the horizon, then a darker band that brightens again, like polished metal
    reflecting a sky."""
    ys = np.arange(shape[0], dtype=np.float32)[:, None]
    t = np.clip((ys - top) / max(1.0, bottom - top), 0.0, 1.0)
    upper = np.clip(t / horizon, 0, 1)[..., None]
    lower = np.clip((t - horizon) / (1 - horizon), 0, 1)[..., None]
    above = GOLD_PALE * (1 - upper) + GOLD * upper
    above = above * (1 - upper ** 3 * 0.35) + GOLD_DEEP * (upper ** 3 * 0.35)
    below = GOLD_DEEP * (1 - lower) + GOLD_PALE * lower * 0.9 + GOLD * lower * 0.1
    col = np.where(t[..., None] < horizon, above, below)
    return np.broadcast_to(col, (shape[0], shape[1], 3)).astype(np.float32)


def gold_text(cv, mask, size, glow=MAGENTA):
    """Gold logo lettering: dark rim, coloured bloom, metal ramp, thin highlight."""
    top, bottom = ink_rows(mask)
    cv.shadow(mask, size * 0.12, strength=0.7)
    cv.glow(mask, size * 0.3, glow, strength=1.1)
    cv.glow(mask, size * 0.06, GOLD_DEEP, strength=1.2)
    cv.over(NIGHT, ik.dilate(mask, max(2.0, size * 0.03)) * 0.9)
    cv.over(gold_gradient(cv.shape, top, bottom), mask)
    # A bright lip along the top edges of the letters.
    lip = np.clip(mask - np.roll(mask, int(max(2, size * 0.02)), axis=0), 0, 1)
    cv.over(GOLD_PALE, lip * 0.8)


def hline(cv, y, x0, x1, color, width=3.0, fade=0.25):
    """A neon rule that fades out towards both ends."""
    xs = np.arange(cv.w, dtype=np.float32)[None, :]
    ys = np.arange(cv.h, dtype=np.float32)[:, None]
    span = x1 - x0
    along = np.clip(np.minimum(xs - x0, x1 - xs) / (span * fade), 0, 1)
    line = np.clip(width / 2 + 0.5 - np.abs(ys - y), 0, 1) * along
    cv.glow(line, 10, color, strength=3.0)
    cv.over(tint(color, 0.5), line)


def colored_by_chars(offsets, ranges, shape_w, default):
    """Per-column colours for a text mask: ranges of character indices get
    their own colour. Returns an (1, w, 3) array."""
    col = np.broadcast_to(np.asarray(default, np.float32), (1, shape_w, 3)).copy()
    for (i0, i1), c in ranges:
        a = int(max(0, offsets[i0] - 4))
        b = int(min(shape_w, offsets[i1] + 4))
        col[0, a:b] = c
    return col


# ---------------------------------------------------------------- cards

def card_morvik():
    cv = ik.Canvas(W, H)
    word = ik.text_mask("MORVIK", ik.SANS_BOLD, 150, tracking=0.32)
    neon(cv, ik.place(word, cv.shape, W / 2, 480), CYAN, 150, wide=CYAN_DEEP)
    sub = ik.text_mask("presents", ik.SERIF, 64, tracking=0.22)
    cy = 640
    cv.shadow(ik.place(sub, cv.shape, W / 2, cy), 8, strength=0.5)
    cv.glow(ik.place(sub, cv.shape, W / 2, cy), 6, GOLD_DEEP, strength=1.2)
    cv.over(GOLD, ik.place(sub, cv.shape, W / 2, cy))
    half = sub.shape[1] / 2 + 40
    hline(cv, cy + 4, W / 2 - half - 260, W / 2 - half, GOLD, width=2.0, fade=0.6)
    hline(cv, cy + 4, W / 2 + half, W / 2 + half + 260, GOLD, width=2.0, fade=0.6)
    return cv


def card_title():
    cv = ik.Canvas(W, H)
    word = ik.fit_text("MOKVART", ik.SANS_BOLD, width=1480, tracking=0.05)
    m = ik.place(word, cv.shape, W / 2, 500)
    gold_text(cv, m, word.shape[0])
    y = 500 + word.shape[0] / 2 + 70
    hline(cv, y, W / 2 - 720, W / 2 + 720, CYAN, width=3.0, fade=0.35)
    return cv


def card_think():
    cv = ik.Canvas(W, H)
    word = ik.fit_text("THINK", ik.SANS_BOLD, width=1560, height=560, tracking=0.04)
    neon(cv, ik.place(word, cv.shape, W / 2, H / 2), CYAN, word.shape[0], wide=MAGENTA_DEEP,
         deep=CYAN_DEEP * 0.8)
    return cv


def card_fast():
    cv = ik.Canvas(W, H)
    word = ik.fit_text("FAST", ik.SANS_BOLD, width=1300, height=560, tracking=0.02)
    word = ik.shear(word, 0.24)
    cx, cy = W / 2 + 90, H / 2
    m = ik.place(word, cv.shape, cx, cy)
    # Speed streaks trailing off to the left at a few heights of the letters.
    streaks = np.zeros(cv.shape, np.float32)
    xs = np.arange(W, dtype=np.float32)[None, :]
    ys = np.arange(H, dtype=np.float32)[:, None]
    left = cx - word.shape[1] / 2
    h = word.shape[0]
    for k, (fy, length, thick) in enumerate([(-0.36, 520, 14), (-0.12, 760, 22), (0.1, 440, 12),
                                            (0.3, 640, 18), (0.42, 300, 9)]):
        y = cy + fy * h
        x1 = left + (0.5 - fy) * 0.24 * h + 60
        x0 = x1 - length
        body = np.clip(thick / 2 + 0.5 - np.abs(ys - y), 0, 1)
        ramp = np.clip((xs - x0) / length, 0, 1) ** 1.6 * (xs < x1)
        streaks = np.maximum(streaks, body * ramp)
    cv.glow(streaks, 14, MAGENTA, strength=1.0)
    cv.over(tint(MAGENTA, 0.4), streaks * 0.9)
    neon(cv, m, MAGENTA, word.shape[0], core=0.5, wide=MAGENTA_DEEP, deep=MAGENTA_DEEP * 0.85)
    return cv


def card_subtitles():
    cv = ik.Canvas(W, H)
    line = ik.text_mask("and for a moment, everything was quiet", ik.SANS, 56, tracking=0.06)
    cy = 880
    m = ik.place(line, cv.shape, W / 2, cy)
    # A soft dark band, as under cinema subtitles, keeps the thin line legible.
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    half = line.shape[1] / 2 + 120
    band = (ik.smoothstep(half, half - 160, np.abs(xs - W / 2)) *
            ik.smoothstep(70, 20, np.abs(ys - cy)))
    cv.over(ik.NIGHT, band * 0.45)
    cv.shadow(m, 10, strength=0.8)
    cv.glow(m, 10, CYAN_DEEP, strength=0.9)
    cv.over(tint(CYAN, 0.8), m)
    return cv


def heart_mask(shape, cx, cy, size, stroke):
    """Outline of a heart from its classic parametric curve, drawn at four
    times the size and reduced for clean edges."""
    from PIL import Image, ImageDraw
    k = 4
    box = int(size * 2.6)
    img = Image.new("L", (box * k, box * k), 0)
    t = np.linspace(0, 2 * np.pi, 400)
    x = 16 * np.sin(t) ** 3
    y = 13 * np.cos(t) - 5 * np.cos(2 * t) - 2 * np.cos(3 * t) - np.cos(4 * t)
    scale = size / 16.0 * k
    pts = [(box * k / 2 + px * scale, box * k / 2 - py * scale) for px, py in zip(x, y)]
    ImageDraw.Draw(img).line(pts + pts[:1], fill=255, width=int(stroke * k), joint="curve")
    small = np.asarray(img.resize((box, box), Image.BOX), np.float32) / 255.0
    return ik.place(small, shape, cx, cy)


def card_zuvigreet():
    cv = ik.Canvas(W, H)
    line = ik.text_mask("zuvi, this one\u2019s for you", ik.SANS_BOLD, 96, tracking=0.02)
    heart_size = 60
    gap = 60
    total = line.shape[1] + gap + heart_size * 2
    cx = W / 2 - total / 2 + line.shape[1] / 2
    m = ik.place(line, cv.shape, cx, H / 2)
    neon(cv, m, MAGENTA, 96, core=0.6, wide=MAGENTA_DEEP)
    heart = heart_mask(cv.shape, W / 2 + total / 2 - heart_size, H / 2 - 8, heart_size, 8.0)
    cv.shadow(heart, 10, strength=0.5)
    cv.glow(heart, 12, GOLD, strength=1.4)
    cv.over(tint(GOLD, 0.5), heart)
    return cv


def card_hashtag():
    cv = ik.Canvas(W, H)
    text = "#MOKVART"
    mask, offs = ik.text_mask(text, ik.SANS_BOLD, 250, tracking=0.03, with_offsets=True)
    if mask.shape[1] > 1500:
        mask, offs = ik.text_mask(text, ik.SANS_BOLD, int(250 * 1500 / mask.shape[1]),
                                  tracking=0.03, with_offsets=True)
    size = mask.shape[0]
    x0 = W / 2 - mask.shape[1] / 2
    hash_only = mask.copy()
    hash_only[:, int(offs[1]) - 4:] = 0
    word = mask - hash_only
    hm = ik.place_left(hash_only, cv.shape, x0, H / 2)
    wm = ik.place_left(word, cv.shape, x0, H / 2)
    neon(cv, hm, CYAN, size, wide=CYAN_DEEP)
    gold_text(cv, wm, size, glow=MAGENTA)
    return cv


GROUPS = ["Hexpulse", "Vectorbloom", "Glimmerforge", "Polygon Drift",
          "Sine Syndicate", "Lumen & Rust", "Byte Orchard", "Quartzfield",
          "Neon Harbour", "Tundrabeat", "Ferrofluid Crew", "Moonlit Raster"]


def card_greets():
    cv = ik.Canvas(W, H)
    head = ik.text_mask("GREETINGS TO", ik.SANS_BOLD, 56, tracking=0.4)
    hm = ik.place(head, cv.shape, W / 2, 200)
    cv.shadow(hm, 10, strength=0.6)
    cv.glow(hm, 10, GOLD_DEEP, strength=1.3)
    cv.over(GOLD, hm)
    hline(cv, 262, W / 2 - 420, W / 2 + 420, GOLD, width=2.0, fade=0.4)
    cols, rows = 3, 4
    col_x = [W / 2 - 580, W / 2, W / 2 + 580]
    row_y = [410 + 140 * r for r in range(rows)]
    for i, name in enumerate(GROUPS):
        c, r = i % cols, i // cols
        m = ik.place(ik.text_mask(name, ik.SANS_BOLD, 50, tracking=0.03), cv.shape,
                     col_x[c], row_y[r])
        color = CYAN if (c + r) % 2 == 0 else MAGENTA
        cv.shadow(m, 10, strength=0.55)
        cv.glow(m, 9, color, strength=1.3)
        cv.over(tint(color, 0.75), m)
    return cv


def card_credits():
    cv = ik.Canvas(W, H)
    roles = ["CODE", "MUSIC", "GRAPHICS", "DIRECTION"]
    role_masks = [ik.text_mask(role, ik.SANS_BOLD, 42, tracking=0.3) for role in roles]
    name, offs = ik.text_mask("the MOKVART team", ik.SANS_BOLD, 66, tracking=0.02,
                              with_offsets=True)
    # Centre the whole block: widest role, the gap around the rule, the name.
    widest = max(m.shape[1] for m in role_masks)
    split = W / 2 + (widest - name.shape[1]) / 2
    top = 330
    step = 140
    for i, role_mask in enumerate(role_masks):
        y = top + step * i
        rm = ik.place_right(role_mask, cv.shape, split - 40, y)
        cv.shadow(rm, 8, strength=0.55)
        cv.glow(rm, 8, GOLD_DEEP, strength=1.2)
        cv.over(GOLD, rm)
        nm = ik.place_left(name, cv.shape, split + 40, y)
        cv.shadow(nm, 10, strength=0.6)
        cv.glow(nm, 9, CYAN, strength=1.2)
        cols = colored_by_chars(offs, [((4, 11), GOLD_PALE)], name.shape[1], tint(CYAN, 0.75))
        colour = np.zeros((H, W, 3), np.float32)
        x = int(round(split + 40))
        colour[:, x:x + name.shape[1]] = cols
        cv.over(colour, nm)
    # A thin upright rule between the roles and the names.
    xs = np.arange(W, dtype=np.float32)[None, :]
    ys = np.arange(H, dtype=np.float32)[:, None]
    y0, y1 = top - 60, top + step * 3 + 60
    fade = np.clip(np.minimum(ys - y0, y1 - ys) / 80.0, 0, 1)
    rule = np.clip(2.0 - np.abs(xs - split), 0, 1) * fade
    cv.glow(rule, 8, MAGENTA, strength=2.0)
    cv.over(tint(MAGENTA, 0.5), rule)
    return cv


def card_revision():
    cv = ik.Canvas(W, H)
    text = "MOKVART \u2014 final revision \u2014 2026"
    mask, offs = ik.text_mask(text, ik.SANS_BOLD, 64, tracking=0.06, with_offsets=True)
    # Low in the frame: the last scene's logo turns in the middle.
    cy = H * 0.8
    x0 = int(round(W / 2 - mask.shape[1] / 2))
    m = ik.place_left(mask, cv.shape, x0, cy)
    cols = colored_by_chars(offs, [((0, 7), GOLD), ((len(text) - 4, len(text)), GOLD)],
                            mask.shape[1], tint(CYAN, 0.8))
    colour = np.zeros((H, W, 3), np.float32)
    colour[:, x0:x0 + mask.shape[1]] = cols
    cv.shadow(m, 10, strength=0.6)
    glow = np.zeros((H, W, 3), np.float32)
    glow[:, x0:x0 + mask.shape[1]] = colored_by_chars(
        offs, [((0, 7), GOLD_DEEP), ((len(text) - 4, len(text)), GOLD_DEEP)],
        mask.shape[1], CYAN_DEEP)
    cv.over(glow, np.clip(ik.blur(m, 9) * 1.4, 0, 1))
    cv.over(colour, m)
    # A double frame around the line: the closing stamp.
    pad_x, pad_y = 80, 72
    bx0, bx1 = W / 2 - mask.shape[1] / 2 - pad_x, W / 2 + mask.shape[1] / 2 + pad_x
    by0, by1 = cy - pad_y, cy + pad_y
    frame = np.zeros(cv.shape, np.float32)
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    for inset, width in ((0, 3.0), (14, 1.5)):
        dx = np.maximum(bx0 + inset - xs, xs - (bx1 - inset))
        dy = np.maximum(by0 + inset - ys, ys - (by1 - inset))
        box = np.maximum(dx, dy)
        frame = np.maximum(frame, np.clip(width / 2 + 0.5 - np.abs(box), 0, 1))
    cv.shadow(frame, 8, strength=0.4)
    cv.glow(frame, 10, GOLD_DEEP, strength=1.5)
    cv.over(GOLD, frame)
    return cv


def card_mr_eye():
    """A wide-open eye drawn from implicit curves: almond lids, a gold and
    magenta iris with fibres, lashes and a crown of faint rays."""
    cv = ik.Canvas(W, H)
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    cx, cy = W / 2, H / 2
    half_w, half_h = 560.0, 250.0

    u = (xs - cx) / half_w
    lid = half_h * np.clip(1 - u * u, 0, None) ** 0.85

    def sdf(f):
        gy, gx = np.gradient(f)
        return f / (np.sqrt(gx * gx + gy * gy) + 1e-6)

    inside_f = np.abs(ys - cy) - lid  # < 0 inside the almond
    d_eye = sdf(inside_f)
    eye = np.clip(0.5 - d_eye, 0, 1) * (np.abs(u) < 1)

    r = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    ang = np.arctan2(ys - cy, xs - cx)

    # Rays behind the eye, fading out well inside the frame.
    reach = np.hypot((xs - cx) / 900.0, (ys - cy) / 480.0)
    rays = (0.5 + 0.5 * np.cos(ang * 36)) ** 6 * ik.smoothstep(1.0, 0.45, reach)
    rays *= ik.smoothstep(300, 420, r) * (1 - eye)
    cv.over(GOLD, rays * 0.35)

    cv.shadow(eye, 30, strength=0.55)
    # Sclera: dark glass, lighter towards the middle.
    shade = np.clip(1 - r / 600, 0, 1)[..., None]
    sclera = NAVY * (1 - shade) + (NAVY * 0.4 + CYAN_DEEP * 0.35) * shade
    cv.over(sclera, eye * 0.88)

    iris_r, pupil_r = 205.0, 78.0
    iris = np.clip(iris_r + 0.5 - r, 0, 1) * eye
    t = np.clip((r - pupil_r) / (iris_r - pupil_r), 0, 1)[..., None]
    fibres = (0.75 + 0.25 * np.cos(ang * 90 + 6 * np.sin(ang * 7)))[..., None]
    iris_col = (GOLD_PALE * (1 - t) ** 2 + GOLD * 2 * t * (1 - t) + MAGENTA * t * t) * fibres
    rim = ik.smoothstep(0.8, 1.0, t[..., 0])[..., None]
    iris_col = iris_col * (1 - rim) + MAGENTA_DEEP * 0.6 * rim
    cv.over(iris_col, iris)
    cv.glow(iris * (r > iris_r - 12), 12, MAGENTA, strength=0.6)
    pupil = np.clip(pupil_r + 0.5 - r, 0, 1)
    cv.over(NIGHT, pupil)
    hl = np.clip(1.0 - np.hypot((xs - (cx - 58)) / 34, (ys - (cy - 62)) / 24), 0, 1)
    cv.over(WHITE, ik.smoothstep(0.0, 0.35, hl))
    hl2 = np.clip(1.0 - np.hypot((xs - (cx + 70)) / 12, (ys - (cy + 60)) / 10), 0, 1)
    cv.over(WHITE, ik.smoothstep(0.0, 0.4, hl2) * 0.8)

    # The lids as neon strokes, thick at the middle and thin at the corners.
    stroke = 3.0 + 6.0 * np.clip(1 - u * u, 0, 1)
    outline = np.clip(stroke / 2 + 0.5 - np.abs(d_eye), 0, 1) * (np.abs(u) < 1.02)
    # Lashes: short tapered strokes rising from the upper lid.
    lashes = np.zeros(cv.shape, np.float32)
    for k in range(-6, 7):
        uu = k / 7.5
        px = cx + uu * half_w
        py = cy - half_h * (1 - uu * uu) ** 0.85
        a = -np.pi / 2 + uu * 1.1
        length = 105 * (1 - 0.5 * abs(uu))
        dxv, dyv = np.cos(a), np.sin(a)
        along = (xs - px) * dxv + (ys - py) * dyv
        across = -(xs - px) * dyv + (ys - py) * dxv
        width = 9.0 * np.clip(1 - along / length, 0, 1)
        lash = np.clip(width / 2 + 0.5 - np.abs(across), 0, 1) * (along > 0) * (along < length)
        lashes = np.maximum(lashes, lash)
    lines = np.maximum(outline, lashes)
    cv.glow(lines, 22, CYAN_DEEP, strength=0.9)
    cv.glow(lines, 6, CYAN, strength=1.6)
    cv.over(tint(CYAN, 0.55), lines)
    return cv


CARDS = {
    "morvik": card_morvik,
    "title": card_title,
    "mr_eye": card_mr_eye,
    "think": card_think,
    "fast": card_fast,
    "subtitles": card_subtitles,
    "zuvigreet": card_zuvigreet,
    "hashtag": card_hashtag,
    "greets": card_greets,
    "credits": card_credits,
    "revision": card_revision,
}


def main(names):
    for name in names or CARDS:
        if name not in CARDS:
            sys.exit("unknown card '%s'; known: %s" % (name, ", ".join(CARDS)))
        ik.save_png(CARDS[name]().rgba8(), "textures", name + ".png")


if __name__ == "__main__":
    main(sys.argv[1:])

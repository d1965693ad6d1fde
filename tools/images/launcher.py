"""Draws data/launcher.bmp, the little poster in the launcher dialog: the gold
MOKVART lettering stacked as MOK / VART over a neon horizon and grid on deep
blue.

The dialog wants an uncompressed 24-bit bitmap of exactly 100x200, so the
file is written here byte by byte (BITMAPINFOHEADER, BI_RGB, bottom-up rows of
BGR padded to four bytes) and its header is read back and checked.
"""

import struct

import numpy as np

import imagekit as ik

W, H = 100, 200
SUPER = 4  # drawn at 400x800 and box-filtered down


def poster():
    w, h = W * SUPER, H * SUPER
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    v = ys / h
    horizon = 0.7

    sky_t = np.clip(v / horizon, 0, 1)[..., None]
    img = ik.NIGHT * (1 - sky_t) + (ik.NAVY * 0.6 + ik.MAGENTA_DEEP * 0.4) * sky_t ** 3
    below = (v > horizon)[..., None]
    img = np.where(below, ik.NIGHT * 0.8, img)
    cv = ik.Canvas(w, h)
    cv.px[..., :3] = img
    cv.px[..., 3] = 1.0

    rng = np.random.default_rng(100200)
    for _ in range(60):
        sx, sy = rng.uniform(0, w), rng.uniform(0, h * horizon * 0.9)
        s = rng.uniform(1.5, 3.5)
        star = np.exp(-((xs - sx) ** 2 + (ys - sy) ** 2) / (2 * s * s))
        cv.add(ik.WHITE * rng.uniform(0.3, 0.9), star)

    # Horizon glow and the neon grid rushing towards the viewer.
    hy = horizon * h
    cv.add(ik.MAGENTA, np.exp(-((ys - hy) / 10.0) ** 2) * 0.9 + np.exp(-((ys - hy) / 60.0) ** 2) * 0.25)
    depth = np.where(ys > hy, 1.0 / np.maximum((ys - hy) / (h - hy), 1e-3), 0.0)
    rows = np.abs(np.sin(np.pi * depth * 1.0)) < 0.5 * np.clip((ys - hy) / 80.0, 0.05, 1) * 0.18
    lane = (xs - w / 2) * depth / w * 2.0
    cols = np.abs(lane - np.round(lane * 2) / 2) < 0.012 * depth
    grid = ((rows | cols) & (ys > hy + 2)).astype(np.float32)
    # Far lines crowd into a solid band at the horizon; let them fade into the glow.
    grid = ik.blur(grid, 1.0) * 1.5 * ik.smoothstep(hy, hy + 90, ys)
    cv.add(ik.CYAN, np.clip(grid, 0, 1) * 0.9)
    cv.add(ik.CYAN_DEEP, ik.blur(grid, 6.0) * 0.8)

    # Two neon slashes across the sky.
    for (x0, y0, x1, y1, col) in ((-20, 120, 420, 30, ik.CYAN), (-20, 170, 420, 80, ik.MAGENTA)):
        dx, dy = x1 - x0, y1 - y0
        dist = np.abs((xs - x0) * dy - (ys - y0) * dx) / np.hypot(dx, dy)
        cv.add(col, np.exp(-(dist / 2.5) ** 2) * 0.9 + np.exp(-(dist / 14.0) ** 2) * 0.25)

    # Gold lettering, stacked.
    size = 150
    for word, cy in (("MOK", 270), ("VART", 420)):
        m = ik.fit_text(word, ik.SANS_BOLD, width=340, height=150, tracking=0.04, start=size)
        mask = ik.place(m, (h, w), w / 2, cy)
        top = cy - m.shape[0] / 2
        cv.shadow(mask, 10, strength=0.8)
        cv.glow(mask, 16, ik.MAGENTA, strength=0.8)
        cv.over(ik.NIGHT, ik.dilate(mask, 6))
        t = np.clip((ys - top) / m.shape[0], 0, 1)[..., None]
        gold = np.where(t < 0.55, ik.GOLD_PALE * (1 - t / 0.55) + ik.GOLD * (t / 0.55),
                        ik.GOLD_DEEP * (1 - (t - 0.55) / 0.45) + ik.GOLD * ((t - 0.55) / 0.45))
        cv.over(gold, mask)

    year = ik.text_mask("2026", ik.SANS_BOLD, 40, tracking=0.5)
    ym = ik.place(year, (h, w), w / 2, 518)
    cv.shadow(ym, 6, strength=0.7)
    cv.over(ik.CYAN, ym)

    px = cv.px[..., :3].reshape(H, SUPER, W, SUPER, 3).mean(axis=(1, 3))
    return ik.to8(px)


def write_bmp(rgb, path):
    height, width, _ = rgb.shape
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in rgb[::-1]:  # bottom-up
        line = row[:, ::-1].tobytes()  # RGB -> BGR
        pixels += line + b"\0" * (row_bytes - len(line))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def check_bmp(path):
    data = open(path, "rb").read()
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    hsize, width, height, planes, bpp, compression, image_size = struct.unpack_from("<IiiHHII", data, 14)
    expect = dict(magic=b"BM", size=len(data), offset=54, hsize=40, width=W, height=H,
                  planes=1, bpp=24, compression=0, image_size=((W * 3 + 3) & ~3) * H)
    got = dict(magic=magic, size=size, offset=offset, hsize=hsize, width=width, height=height,
               planes=planes, bpp=bpp, compression=compression, image_size=image_size)
    if got != expect:
        raise SystemExit("%s: bad header %s, expected %s" % (path, got, expect))
    if offset + image_size != len(data):
        raise SystemExit("%s: pixel data does not fill the file" % path)
    print("launcher bitmap checks out: %dx%d, 24-bit, BI_RGB, bottom-up" % (width, height))


def main():
    path = ik.out_path("launcher.bmp")
    write_bmp(poster(), path)
    print("wrote data/launcher.bmp (%d bytes)" % len(open(path, "rb").read()))
    check_bmp(path)


if __name__ == "__main__":
    main()

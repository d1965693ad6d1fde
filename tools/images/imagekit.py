"""Shared helpers for the MOKVART image generators: palette, fonts, text masks,
blurs, premultiplied layer compositing and byte-stable PNG output.

Everything works on float32 numpy arrays in 0..1. Nothing here draws a
particular image; the family scripts next to this file do that.
"""

import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

# Only faces from fonts-dejavu-core, so a stock build machine can rebuild.
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SANS = "DejaVuSans.ttf"
SANS_BOLD = "DejaVuSans-Bold.ttf"
MONO_BOLD = "DejaVuSansMono-Bold.ttf"
SERIF = "DejaVuSerif.ttf"
SERIF_BOLD = "DejaVuSerif-Bold.ttf"

# The show's palette, as sRGB triples in 0..1.
def _hex(h):
    return np.array([int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)], np.float32)


CYAN = _hex("2ef2ff")
CYAN_DEEP = _hex("0a8fd8")
MAGENTA = _hex("ff2fd0")
MAGENTA_DEEP = _hex("9a1cff")
GOLD_PALE = _hex("fff3c4")
GOLD = _hex("ffc84a")
GOLD_DEEP = _hex("c46a12")
NIGHT = _hex("05060f")
NAVY = _hex("0b1433")
WHITE = _hex("ffffff")


def repo_root():
    return os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def out_path(*parts):
    """Path under the repository's data/ directory (or MOKVART_DATA_DIR)."""
    base = os.environ.get("MOKVART_DATA_DIR") or os.path.join(repo_root(), "data")
    path = os.path.join(base, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def font(name, size):
    path = os.path.join(FONT_DIR, name)
    if not os.path.exists(path):
        sys.exit("missing font %s (install fonts-dejavu-core)" % path)
    return ImageFont.truetype(path, size)


# ---------------------------------------------------------------- text masks

def text_mask(text, face, size, tracking=0.0, with_offsets=False):
    """Coverage mask of `text`, cropped to its ink. tracking is extra space
    between letters as a fraction of the size. with_offsets also returns the
    pen x of every character (and the end) in the cropped mask's columns, so
    callers can colour parts of a line differently."""
    f = font(face, size)
    pad = size
    width = int(f.getlength(text) + tracking * size * len(text)) + 2 * pad
    img = Image.new("L", (width, size * 2 + 2 * pad), 0)
    draw = ImageDraw.Draw(img)
    x = float(pad)
    baseline = pad + size * 1.3
    pens = []
    for i, ch in enumerate(text):
        pens.append(x)
        draw.text((x, baseline), ch, font=f, fill=255, anchor="ls")
        # Prefix lengths keep the font's own kerning between neighbours.
        x += f.getlength(text[: i + 1]) - f.getlength(text[:i]) + tracking * size
    pens.append(x)
    box = img.getbbox() or (0, 0, 1, 1)
    mask = np.asarray(img.crop(box), np.float32) / 255.0
    if with_offsets:
        return mask, [p - box[0] for p in pens]
    return mask


def fit_text(text, face, width=None, height=None, tracking=0.0, start=400):
    """Mask of `text` at the largest size whose ink fits width x height."""
    size = start
    while size > 6:
        m = text_mask(text, face, size, tracking)
        if (width is None or m.shape[1] <= width) and (height is None or m.shape[0] <= height):
            return m
        size = int(size * 0.96)
    return text_mask(text, face, size, tracking)


def shear(mask, amount):
    """Slant a mask to the right by `amount` pixels per pixel of height."""
    h, w = mask.shape
    extra = int(abs(amount) * h) + 2
    img = Image.fromarray((mask * 255).astype(np.uint8), "L")
    img = img.transform((w + extra, h), Image.AFFINE,
                        (1, amount, -amount * h if amount > 0 else 0, 0, 1, 0),
                        resample=Image.BICUBIC)
    return np.asarray(img, np.float32) / 255.0


def place(mask, shape, cx, cy):
    """A full-size mask with `mask` centred at (cx, cy)."""
    out = np.zeros(shape[:2], np.float32)
    h, w = mask.shape
    x0 = int(round(cx - w / 2))
    y0 = int(round(cy - h / 2))
    sx0, sy0 = max(0, -x0), max(0, -y0)
    dx0, dy0 = max(0, x0), max(0, y0)
    dx1, dy1 = min(shape[1], x0 + w), min(shape[0], y0 + h)
    if dx1 > dx0 and dy1 > dy0:
        out[dy0:dy1, dx0:dx1] = mask[sy0:sy0 + dy1 - dy0, sx0:sx0 + dx1 - dx0]
    return out


def place_left(mask, shape, x, cy):
    return place(mask, shape, x + mask.shape[1] / 2, cy)


def place_right(mask, shape, x, cy):
    return place(mask, shape, x - mask.shape[1] / 2, cy)


# ---------------------------------------------------------------- filters

def blur(a, sigma):
    """Gaussian blur of a 2D array; zero outside the array (no wrap)."""
    if sigma <= 0:
        return a.copy()
    # Blur a shrunken copy for wide radii: cheaper, and the result is smooth anyway.
    step = max(1, int(sigma // 6))
    h, w = a.shape
    if step > 1:
        small = np.asarray(Image.fromarray(a.astype(np.float32), "F").resize(
            (max(1, w // step), max(1, h // step)), Image.BOX), np.float32)
        small = blur(small, sigma / step)
        return np.asarray(Image.fromarray(small, "F").resize((w, h), Image.BILINEAR), np.float32)
    pad = int(3 * sigma) + 1
    ph, pw = h + 2 * pad, w + 2 * pad
    big = np.zeros((ph, pw), np.float32)
    big[pad:pad + h, pad:pad + w] = a
    fy = np.fft.fftfreq(ph)[:, None]
    fx = np.fft.rfftfreq(pw)[None, :]
    kernel = np.exp(-2.0 * (np.pi * sigma) ** 2 * (fx * fx + fy * fy))
    res = np.fft.irfft2(np.fft.rfft2(big) * kernel, s=(ph, pw))
    return np.clip(res[pad:pad + h, pad:pad + w], 0.0, None).astype(np.float32)


def dilate(mask, radius):
    """Soft outline growth: blur, then sharpen the edge back up."""
    b = blur(mask, radius * 0.5)
    return np.clip(b * 3.0, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def periodic_noise(shape, rng, power=2.0, aniso=None):
    """Tileable fractal noise from filtered white noise, normalised to 0..1.
    aniso=(angle, ratio) stretches features along `angle` (radians)."""
    h, w = shape
    white = rng.standard_normal((h, w)).astype(np.float32)
    fy = np.fft.fftfreq(h)[:, None] * h
    fx = np.fft.rfftfreq(w)[None, :] * w
    if aniso is not None:
        ang, ratio = aniso
        c, s = np.cos(ang), np.sin(ang)
        u = fx * c + fy * s
        v = -fx * s + fy * c
        r = np.sqrt(u * u * ratio * ratio + v * v)
    else:
        r = np.sqrt(fx * fx + fy * fy)
    r[0, 0] = 1.0
    spec = np.fft.rfft2(white) / r ** (power / 2.0 + 0.5)
    spec[0, 0] = 0.0
    n = np.fft.irfft2(spec, s=(h, w))
    n -= n.min()
    n /= max(n.max(), 1e-9)
    return n.astype(np.float32)


# ---------------------------------------------------------------- layers

class Canvas:
    """Premultiplied RGBA float image, composited bottom to top."""

    def __init__(self, width, height, background=None):
        self.w, self.h = width, height
        self.px = np.zeros((height, width, 4), np.float32)
        if background is not None:
            self.px[..., :3] = background
            self.px[..., 3] = 1.0

    @property
    def shape(self):
        return (self.h, self.w)

    def over(self, color, alpha):
        """Lay `color` (RGB triple or HxWx3) with coverage `alpha` on top."""
        a = np.clip(alpha, 0.0, 1.0)[..., None]
        col = np.broadcast_to(np.asarray(color, np.float32), (self.h, self.w, 3))
        self.px[..., :3] = col * a + self.px[..., :3] * (1.0 - a)
        self.px[..., 3:] = a + self.px[..., 3:] * (1.0 - a)

    def add(self, color, amount):
        """Add light without changing coverage (for opaque pictures)."""
        col = np.asarray(color, np.float32)
        self.px[..., :3] += col * np.asarray(amount, np.float32)[..., None]

    def glow(self, mask, sigma, color, strength=1.0):
        self.over(color, np.clip(blur(mask, sigma) * strength, 0.0, 1.0))

    def shadow(self, mask, sigma, strength=0.6, color=NIGHT):
        """Dark soft halo that keeps light text readable over bright scenes."""
        self.over(color, np.clip(blur(mask, sigma) * 2.5, 0.0, 1.0) * strength)

    def rgba8(self):
        px = self.px.copy()
        a = px[..., 3:]
        rgb = np.where(a > 1e-6, px[..., :3] / np.maximum(a, 1e-6), 0.0)
        out = np.concatenate([np.clip(rgb, 0, 1), np.clip(a, 0, 1)], axis=2)
        # Round half up; ties never depend on platform rounding modes.
        return np.floor(out * 255.0 + 0.5).astype(np.uint8)

    def rgb8(self):
        return np.floor(np.clip(self.px[..., :3], 0, 1) * 255.0 + 0.5).astype(np.uint8)


def save_png(array, *parts):
    """Write an image with no timestamp or text chunks, so reruns are identical."""
    mode = "L" if array.ndim == 2 else {3: "RGB", 4: "RGBA"}[array.shape[2]]
    path = out_path(*parts)
    Image.fromarray(array, mode).save(path, "PNG", compress_level=9)
    print("wrote %s (%d bytes)" % (os.path.relpath(path, repo_root()), os.path.getsize(path)))
    return path


def srgb_encode(linear):
    """Linear 0..1 to sRGB 0..1: the demo samples its textures as sRGB."""
    linear = np.clip(linear, 0.0, 1.0)
    return np.where(linear <= 0.0031308, linear * 12.92,
                    1.055 * np.power(linear, 1.0 / 2.4) - 0.055).astype(np.float32)


def to8(a):
    return np.floor(np.clip(a, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)

"""Renders shaded PNG contact sheets of generated meshes with a small numpy
z-buffer rasteriser, culling back faces as the demo does (unless a mesh is drawn
two-sided) so a wrongly wound face shows as a hole. For eyeballing only.
"""

import math

import numpy as np
from PIL import Image, ImageDraw

SIZE = 320
BACKGROUND = (12, 16, 34)
LIGHT = np.array((0.4, 0.7, 0.6)) / np.linalg.norm((0.4, 0.7, 0.6))


def _look_at(eye, target):
    forward = target - eye
    forward /= np.linalg.norm(forward)
    right = np.cross(forward, (0.0, 1.0, 0.0))
    if np.linalg.norm(right) < 1e-6:
        right = np.array((1.0, 0.0, 0.0))
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    return np.stack([right, up, -forward]), eye


def render(corner_positions, corner_normals, corner_colors, yaw, pitch, size=SIZE, cull=True):
    """Draws triangles given per corner as (T, 3, 3) arrays; returns a PIL image."""
    lo = corner_positions.reshape(-1, 3).min(axis=0)
    hi = corner_positions.reshape(-1, 3).max(axis=0)
    centre = 0.5 * (lo + hi)
    radius = 0.5 * np.linalg.norm(hi - lo)
    distance = radius / math.sin(math.radians(20.0))
    eye = centre + distance * np.array((math.cos(pitch) * math.sin(yaw), math.sin(pitch),
                                        math.cos(pitch) * math.cos(yaw)))
    rotation, origin = _look_at(eye, centre)
    view = (corner_positions - origin) @ rotation.T
    focal = 0.5 * size / math.tan(math.radians(21.0))
    depth = -view[:, :, 2]
    sx = size / 2 + focal * view[:, :, 0] / depth
    sy = size / 2 - focal * view[:, :, 1] / depth
    image = np.zeros((size, size, 3))
    image[:] = np.asarray(BACKGROUND) / 255.0
    zbuffer = np.full((size, size), np.inf)
    area = (sx[:, 1] - sx[:, 0]) * (sy[:, 2] - sy[:, 0]) - (sx[:, 2] - sx[:, 0]) * (sy[:, 1] - sy[:, 0])
    # Screen y points down, so counter-clockwise triangles have negative area here.
    front = area < 0 if cull else area != 0
    shade = 0.25 + 0.75 * np.clip(corner_normals.mean(axis=1) @ LIGHT, 0.0, 1.0)
    colours = corner_colors.mean(axis=1)[:, :3] * shade[:, None]
    for t in np.nonzero(front)[0]:
        xs, ys, zs = sx[t], sy[t], depth[t]
        x0, x1 = max(int(math.floor(xs.min())), 0), min(int(math.ceil(xs.max())), size - 1)
        y0, y1 = max(int(math.floor(ys.min())), 0), min(int(math.ceil(ys.max())), size - 1)
        if x0 > x1 or y0 > y1:
            continue
        px, py = np.meshgrid(np.arange(x0, x1 + 1) + 0.5, np.arange(y0, y1 + 1) + 0.5)
        w0 = (xs[1] - px) * (ys[2] - py) - (xs[2] - px) * (ys[1] - py)
        w1 = (xs[2] - px) * (ys[0] - py) - (xs[0] - px) * (ys[2] - py)
        w2 = (xs[0] - px) * (ys[1] - py) - (xs[1] - px) * (ys[0] - py)
        inside = ((w0 <= 0) & (w1 <= 0) & (w2 <= 0)) | ((w0 >= 0) & (w1 >= 0) & (w2 >= 0))
        if not inside.any():
            continue
        total = w0 + w1 + w2
        z = (w0 * zs[0] + w1 * zs[1] + w2 * zs[2]) / total
        region = zbuffer[y0:y1 + 1, x0:x1 + 1]
        closer = inside & (z < region)
        region[closer] = z[closer]
        image[y0:y1 + 1, x0:x1 + 1][closer] = colours[t]
    return Image.fromarray((np.clip(image, 0, 1) ** (1 / 1.4) * 255).astype(np.uint8))


def contact_sheet(path, title, corner_positions, corner_normals, corner_colors, cull=True):
    views = [(0.0, 0.25), (0.8, 0.45), (2.6, 0.2), (0.0, 1.45)]
    sheet = Image.new("RGB", (SIZE * len(views), SIZE + 18), BACKGROUND)
    for k, (yaw, pitch) in enumerate(views):
        view = render(corner_positions, corner_normals, corner_colors, yaw, pitch, cull=cull)
        sheet.paste(view, (k * SIZE, 18))
    ImageDraw.Draw(sheet).text((4, 3), title, fill=(220, 220, 220))
    sheet.save(path)

#!/usr/bin/env python3
"""Remakes the fuzzers' seed corpora in tests/fuzz/corpus/<target>/ from the demo's own data/: small
real files as they are, and small cuts of the big ones (a few faces of an OBJ with just the entries
they use, a three-vertex mesh from a .kpl, a shader with its includes renamed to the fuzz target's
file names). Run from anywhere; it replaces the corpus folders it writes."""
import pathlib
import re
import shutil
import struct
import zlib

REPO = pathlib.Path(__file__).resolve().parents[2]
DATA = REPO / "data"
CORPUS = REPO / "tests" / "fuzz" / "corpus"

TRACKS = ["nebula_size", "feed_hue", "flip", "num_branch", "effect", "camx", "totalscale", "p_camshake"]
MATERIALS = ["postprocess", "gold", "nebula2", "sky", "ribbon", "glow"]
OBJ_FACES = 8
VERTEX_BYTES = 52
KPL_HEADER_BYTES = 8 + 88  # skipped word, version, vertex layout


def fresh(target):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def make_tracks():
    folder = fresh("track")
    for name in TRACKS:
        shutil.copy(DATA / "sync" / f"trak_{name}.track", folder / f"{name}.track")


def make_materials():
    folder = fresh("material")
    for name in MATERIALS:
        shutil.copy(DATA / "materials" / f"{name}.mat", folder / f"{name}.mat")


def kpl_cut(data, vertex_count, indices):
    head = data[:KPL_HEADER_BYTES]
    vertices = data[KPL_HEADER_BYTES + 4:KPL_HEADER_BYTES + 4 + VERTEX_BYTES * vertex_count]
    tail = struct.pack("<i", len(indices)) + b"".join(struct.pack("<I", i) for i in indices)
    return head + struct.pack("<I", vertex_count) + vertices + tail


def make_meshes():
    folder = fresh("kpl")
    diamond = (DATA / "meshes" / "diamond.kpl").read_bytes()
    (folder / "diamond.kpl").write_bytes(diamond)
    (folder / "triangle.kpl").write_bytes(kpl_cut(diamond, 3, [0, 1, 2]))
    (folder / "unindexed.kpl").write_bytes(kpl_cut(diamond, 3, []))


def obj_cut(text):
    """The header comment, the first faces and exactly the entries they name."""
    lines = text.splitlines()
    lists = {"v": [], "vt": [], "vn": []}
    faces = []
    for line in lines:
        word = line.split(" ", 1)[0]
        if word in lists:
            lists[word].append(line)
        elif word == "f" and len(faces) < OBJ_FACES:
            faces.append(line)
    used = {"v": 0, "vt": 0, "vn": 0}
    for face in faces:
        for corner in face.split()[1:]:
            for key, field in zip(("v", "vt", "vn"), corner.split("/")):
                if field:
                    used[key] = max(used[key], int(field))
    out = [line for line in lines[:1] if line.startswith("#")]
    for key in ("v", "vt", "vn"):
        out += lists[key][:used[key]]
    return "\n".join(out + ["o cut", "s off"] + faces) + "\n"


def make_objs():
    folder = fresh("obj")
    for name in ("building", "pylvas", "tajmahal"):
        (folder / f"{name}.obj").write_text(obj_cut((DATA / "meshes" / f"{name}.obj").read_text()))


SHADER_SECTIONS = ["include/a.glsl", "include/b.glsl", "other.glsl"]


def shader_seed(shader):
    """The shader as shaders/fuzz.glsl with its first includes renamed to the fuzz target's files."""
    text = (DATA / "shaders" / f"{shader}.glsl").read_text()
    included = re.findall(r'^\s*#include "([^"]+)"', text, re.M)[:len(SHADER_SECTIONS)]
    sections = []
    for slot, name in enumerate(included):
        text = text.replace(f'"{name}"', f'"{SHADER_SECTIONS[slot]}"')
        body = (DATA / "shaders" / name).read_text()
        sections.append(re.sub(r'^(\s*#include ).*$', r'\1"b.glsl"', body, flags=re.M))
    return "\n%%\n".join([text] + sections)


def make_shaders():
    folder = fresh("shader_include")
    for shader in ("post", "nebula", "gold", "sky"):
        (folder / f"{shader}.seed").write_text(shader_seed(shader))
    # Nesting, a missing file, a folder and a cycle, each in a few lines.
    (folder / "nested.seed").write_text(
        '#include "include/a.glsl"\nvoid main() {}\n%%\n  #include "b.glsl"\n%%\nfloat b;\n')
    (folder / "missing.seed").write_text('#include "include/b.glsl"\n#include "include/none.glsl"\n')
    (folder / "folder.seed").write_text('#include "include/folder"\n')
    (folder / "cycle.seed").write_text('#include "other.glsl"\n%%\n%%\n%%\n#include "fuzz.glsl"\n')


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, color_type, bit_depth, rows, extra=b"", interlace=0):
    """A PNG file of the given header, chunks `extra` (already framed) and filtered `rows`."""
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def make_images():
    folder = fresh("image")
    shutil.copy(DATA / "textures" / "bugs.png", folder / "bugs.png")
    # Two rows of four 2-bit palette indices (filter byte 0), a palette with alpha for two entries.
    palette = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9]))
    alpha = png_chunk(b"tRNS", bytes([0, 128]))
    (folder / "palette.png").write_bytes(png(4, 2, 3, 2, b"\x00\x1b\x00\xe4", palette + alpha))
    # 16-bit grey, interlaced: a 2 x 2 image is three passes of one pixel row each.
    rows = b"\x00\x12\x34" + b"\x01\x56\x78" + b"\x02\x9a\xbc\xde\xf0"
    (folder / "grey16_interlaced.png").write_bytes(png(2, 2, 0, 16, rows, interlace=1))
    # An uncompressed 2 x 2 DDS of 32-bit texels.
    header = bytearray(128)
    header[0:4] = b"DDS "
    for at, value in ((4, 124), (8, 0x100F), (12, 2), (16, 2), (20, 8), (76, 32), (80, 0x41), (88, 32),
                      (92, 0xFF0000), (96, 0xFF00), (100, 0xFF), (104, 0xFF000000), (108, 0x1000)):
        header[at:at + 4] = struct.pack("<I", value)
    (folder / "texels.dds").write_bytes(bytes(header) + bytes(range(16)))


if __name__ == "__main__":
    make_tracks()
    make_materials()
    make_meshes()
    make_objs()
    make_shaders()
    make_images()

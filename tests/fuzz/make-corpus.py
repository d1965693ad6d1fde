#!/usr/bin/env python3
"""Remakes the fuzzers' seed corpora in tests/fuzz/corpus/<target>/ from the demo's own data/: small
real files as they are, and small cuts of the big ones (a few faces of an OBJ with just the entries
they use, a three-vertex mesh from a .kpl, a shader with its includes renamed to the fuzz target's
file names). Run from anywhere; it replaces the corpus folders it writes."""
import pathlib
import re
import shutil
import struct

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


if __name__ == "__main__":
    make_tracks()
    make_materials()
    make_meshes()
    make_objs()
    make_shaders()

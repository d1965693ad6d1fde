// Wavefront OBJ files to meshes: positions with optional per-vertex colours, texture coordinates,
// normals and triangular faces, de-duplicated by their (v, vt, vn) index triples into one indexed
// triangle list. Materials, groups, polygons and relative indices are not read.
#pragma once

#include "assets/mesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mok::util {

// The arrays one OBJ file converts to, ready for the Mesh constructor.
struct ObjMeshData {
    std::vector<Vertex> vertices;  // in order of first use by the faces
    std::vector<uint32_t> indices; // three per face, in file order
    bool hasColors = false;        // every vertex carried a colour: the coloured-surface layout
};

// Converts OBJ text of `size` bytes (no terminator needed). `fileName` only names the file in
// messages; input outside the supported form is fatal with the file and line.
ObjMeshData parseWavefrontObj(const char* text, size_t size, const std::string& fileName);

// Loads `path` (relative to the data root, "meshes/" + file name) into a new mesh owned by the
// caller. Never returns null: every failure is fatal.
Mesh* loadWavefrontObj(const std::string& path);

} // namespace mok::util

// The binary ".kpl" mesh format: an 8-byte header (4 bytes skipped, int32 version 1), the vertex
// layout, the vertex records and the index list, little-endian and unaligned. Only reading is here;
// every count is checked against the bytes the file holds before anything is copied.
#pragma once

#include "assets/mesh.h"

#include <cstdint>
#include <string>
#include <vector>

// The contents of a ".kpl" file before upload.
struct MeshFileData {
    VertexLayout layout{};
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // filled only when indexCount > 0
    int32_t indexCount = 0;        // as stored in the file
};

// Reads `fullPath` (data root included). An unreadable file, a version other than 1 and a file
// shorter than its counts announce are fatal.
namespace assets {
MeshFileData readMeshBinary(const std::string& fullPath);
} // namespace assets

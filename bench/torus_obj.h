// A finely tessellated torus written as a Wavefront OBJ file with per-vertex colours, texture
// coordinates and normals: the large input of the OBJ benchmark. Writing only; nothing reads it back.
#pragma once

#include <cstdint>
#include <string>

struct TorusObjStats {
    uint64_t triangles = 0;
    uint64_t bytes = 0;
};

// Writes a torus of `ringSegments` x `tubeSegments` quads (two triangles each) to `path`.
TorusObjStats writeTorusObj(const std::string& path, int ringSegments, int tubeSegments);

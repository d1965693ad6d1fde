// Fuzz target: binary ".kpl" meshes, read from a file the way the mesh map reads them, up to the point
// where the data would go to OpenGL. Whatever the reader accepts must be safe to upload and draw.
#include "fuzz_harness.h"

#include "assets/mesh_binary.h"

namespace fuzz {

void fuzzMeshBinary(const uint8_t* data, size_t size) {
    static const std::string path = scratchPath("meshes/fuzz.kpl");
    writeScratchFile("meshes/fuzz.kpl", data, size);
    MeshFileData mesh = assets::readMeshBinary(path);
    if (mesh.indexCount > 0 && mesh.indices.size() != size_t(mesh.indexCount))
        failProperty("the index array does not hold the index count");
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) failProperty("an accepted index is outside the vertices");
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzMeshBinary)

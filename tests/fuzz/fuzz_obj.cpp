// Fuzz target: Wavefront OBJ text, converted in memory as the mesh map converts a file. Whatever the
// converter accepts must be a triangle list whose every index names one of its vertices.
#include "fuzz_harness.h"

#include "assets/objloader.h"

namespace fuzz {

void fuzzWavefrontObj(const uint8_t* data, size_t size) {
    mok::util::ObjMeshData mesh =
        mok::util::parseWavefrontObj(reinterpret_cast<const char*>(data), size, "meshes/fuzz.obj");
    if (mesh.indices.size() % 3 != 0) failProperty("the index list is not whole triangles");
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) failProperty("an index is outside the vertices");
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzWavefrontObj)

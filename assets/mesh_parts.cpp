// Splitting a mesh by faces, and the shapes that hold it.
#include "assets/mesh_parts.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

// Derives new meshes from the triangles of an existing one: a subset chosen by a test, or a coarse
// hull of boxes. Elements are taken in threes and turned into vertex numbers here, through the
// index list or directly, so indexed and plain meshes work alike. The source is only read, from
// its CPU copy. Each new mesh is uploaded on construction and so needs a current OpenGL context.
static uint32_t vertexOfElement(const Mesh& mesh, size_t element) {
    return mesh.layout.indexed ? mesh.indices[element] : uint32_t(element);
}

// The keep test sees only the first corner of a triangle and decides for all three.
std::unique_ptr<Mesh> makeMeshOfFaces(const Mesh& mesh, const std::function<bool(const Vertex&)>& keep) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::unordered_map<uint32_t, uint32_t> newIndexOf;
    const size_t elements = size_t(mesh.elementCount()) / 3 * 3;
    for (size_t first = 0; first < elements; first += 3) {
        if (!keep(mesh.vertices[vertexOfElement(mesh, first)])) continue;
        for (size_t corner = first; corner < first + 3; ++corner) {
            const uint32_t old = vertexOfElement(mesh, corner);
            // The size before the push is the slot the new vertex will get. Kept triangles 5 7 9
            // and 7 9 4 become 0 1 2 and 1 2 3, with four vertices stored.
            auto [entry, added] = newIndexOf.try_emplace(old, uint32_t(vertices.size()));
            if (added) vertices.push_back(mesh.vertices[old]);
            indices.push_back(entry->second);
        }
    }
    VertexLayout layout = mesh.layout;
    layout.indexed = 1;
    return std::make_unique<Mesh>(layout, std::move(vertices), std::move(indices));
}

MeshBounds meshBounds(const Mesh& mesh) {
    if (mesh.vertices.empty()) return {};
    MeshBounds bounds{glm::vec3(std::numeric_limits<float>::max()),
                      glm::vec3(-std::numeric_limits<float>::max())};
    for (const Vertex& vertex : mesh.vertices) {
        bounds.min = glm::min(bounds.min, glm::vec3(vertex.position));
        bounds.max = glm::max(bounds.max, glm::vec3(vertex.position));
    }
    return bounds;
}

// The 12 triangles of the box from `lo` to `hi`, added to the arrays.
static void addBox(const glm::vec3& lo, const glm::vec3& hi, std::vector<Vertex>& vertices,
                   std::vector<uint32_t>& indices) {
    // Shifts the corner numbers past boxes already added: in a second box, corner 5 becomes 13.
    const uint32_t first = uint32_t(vertices.size());
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        vertices.push_back(Vertex{glm::vec4(p, 1.0f), glm::vec4(1.0f), glm::vec3(0.0f), glm::vec2(0.0f)});
    }
    // Two triangles per side, by the corners' bits (x 1, y 2, z 4).
    static const uint32_t kSides[36] = {0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1,
                                        2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5};
    for (uint32_t corner : kSides) indices.push_back(first + corner);
}

// Groups triangles by the grid cell of their centre, with cells (at least 1) per axis, and boxes
// each group. A box spans whole triangles, so it can reach beyond its cell.
std::unique_ptr<Mesh> makeBoxHull(const Mesh& mesh, int cells, float margin) {
    const MeshBounds bounds = meshBounds(mesh);
    // The lower limit keeps a flat mesh from causing a division by zero below.
    const glm::vec3 cellSize = glm::max((bounds.max - bounds.min) / float(cells), glm::vec3(1e-6f));
    std::unordered_map<int, MeshBounds> groups;
    const size_t elements = size_t(mesh.elementCount()) / 3 * 3;
    for (size_t first = 0; first < elements; first += 3) {
        glm::vec3 corners[3];
        for (int c = 0; c < 3; ++c)
            corners[c] = glm::vec3(mesh.vertices[vertexOfElement(mesh, first + size_t(c))].position);
        const glm::vec3 centre = (corners[0] + corners[1] + corners[2]) / 3.0f;
        // A centre on the upper bound would land one cell too far: with 4 cells of size 2, offset
        // 5 gives 2, while 8 gives 4 and is clamped to 3.
        const glm::ivec3 cell =
            glm::clamp(glm::ivec3((centre - bounds.min) / cellSize), glm::ivec3(0), glm::ivec3(cells - 1));
        // The key is distinct for each cell: with 4 cells per axis, cell (1, 2, 3) gives (3 * 4 +
        // 2) * 4 + 1 = 57.
        auto [group, added] = groups.try_emplace((cell.z * cells + cell.y) * cells + cell.x,
                                                 MeshBounds{corners[0], corners[0]});
        for (const glm::vec3& corner : corners) {
            group->second.min = glm::min(group->second.min, corner);
            group->second.max = glm::max(group->second.max, corner);
        }
    }
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (const auto& [cell, box] : groups)
        addBox(box.min - glm::vec3(margin), box.max + glm::vec3(margin), vertices, indices);
    return std::make_unique<Mesh>(kSurfaceLayout, std::move(vertices), std::move(indices));
}

// Parts of a mesh in a real context (meshes upload on construction): a split by faces keeps each
// face whole and in order with only the vertices it uses, indexed or not, and the hull of boxes holds
// every face.
#include "assets/builtin_meshes.h"
#include "assets/mesh_parts.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

const glm::vec4 kRed(1.0f, 0.0f, 0.0f, 1.0f), kWhite(1.0f);

Vertex at(float x, float y, float z, const glm::vec4& colour) {
    return Vertex{glm::vec4(x, y, z, 1.0f), colour, glm::vec3(0.0f, 0.0f, 1.0f), glm::vec2(0.0f)};
}

// The faces of `mesh` as their corners' positions, in drawing order.
std::vector<glm::vec3> corners(const Mesh& mesh) {
    std::vector<glm::vec3> out;
    for (int32_t e = 0; e < mesh.elementCount(); ++e)
        out.push_back(
            glm::vec3(mesh.vertices[mesh.layout.indexed ? mesh.indices[size_t(e)] : uint32_t(e)].position));
    return out;
}

bool isRed(const Vertex& v) {
    return v.color == kRed;
}

class MeshParts : public ::testing::Test {
protected:
    void SetUp() override { testgl::window(); }
};

// A strip of four faces sharing vertices, red and white by turns, indexed and as a plain list.
TEST_F(MeshParts, FacesSplitByTheirFirstVertexStayWholeAndInOrder) {
    const std::vector<Vertex> strip = {at(0, 0, 0, kRed),   at(1, 0, 0, kRed),   at(0, 1, 0, kRed),
                                       at(1, 1, 0, kWhite), at(0, 2, 0, kWhite), at(1, 2, 0, kRed),
                                       at(0, 3, 0, kRed)};
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 2, 1, 5, 4, 3, 6, 4, 5};
    std::vector<Vertex> listed;
    for (uint32_t i : indices) listed.push_back(strip[i]);
    const Mesh indexed(kColoredSurfaceLayout, strip, indices);
    const Mesh plain(kTetraLayout, listed, {});
    // The plain list shares no vertex between corners.
    const std::pair<const Mesh*, uint32_t> cases[] = {{&indexed, 7u}, {&plain, 9u}};
    for (const auto& [mesh, redVertices] : cases) {
        SCOPED_TRACE(mesh->layout.indexed ? "indexed" : "plain list");
        const std::vector<glm::vec3> whole = corners(*mesh);
        const std::unique_ptr<Mesh> red = makeMeshOfFaces(*mesh, isRed);
        const std::unique_ptr<Mesh> white = makeMeshOfFaces(*mesh, [](const Vertex& v) { return !isRed(v); });
        EXPECT_EQ(corners(*red), (std::vector<glm::vec3>{whole[0], whole[1], whole[2], whole[6], whole[7],
                                                         whole[8], whole[9], whole[10], whole[11]}));
        EXPECT_EQ(corners(*white), (std::vector<glm::vec3>{whole[3], whole[4], whole[5]}));
        EXPECT_EQ(red->vertexCount, redVertices) << "only the vertices its faces use, once each";
        EXPECT_TRUE(red->layout.indexed && white->layout.indexed);
    }
    const std::unique_ptr<Mesh> none = makeMeshOfFaces(indexed, [](const Vertex&) { return false; });
    EXPECT_EQ(none->elementCount(), 0);
}

// Every face of a twisted strip lies in one box of the hull, grown by the margin.
TEST_F(MeshParts, BoxHullHoldsEveryFace) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 40; ++i) {
        const float a = 0.3f * float(i);
        vertices.push_back(at(5.0f * std::cos(a), 0.5f * float(i), 5.0f * std::sin(a), kWhite));
        vertices.push_back(at(4.0f * std::cos(a), 0.5f * float(i) + 0.2f, 4.0f * std::sin(a), kWhite));
        if (i > 0)
            for (uint32_t k : {2 * i - 2, 2 * i - 1, 2 * i, 2 * i - 1, 2 * i + 1, 2 * i})
                indices.push_back(k);
    }
    const Mesh strip(kColoredSurfaceLayout, vertices, indices);
    const float margin = 0.01f;
    const std::unique_ptr<Mesh> hull = makeBoxHull(strip, 4, margin);
    ASSERT_EQ(hull->vertexCount % 8, 0u);
    EXPECT_EQ(hull->elementCount(), int32_t(hull->vertexCount / 8 * 36));
    EXPECT_GT(hull->vertexCount / 8, 1u) << "more than one box round a winding strip";
    std::vector<MeshBounds> boxes;
    for (uint32_t b = 0; b < hull->vertexCount; b += 8)
        boxes.push_back({glm::vec3(hull->vertices[b].position), glm::vec3(hull->vertices[b + 7].position)});
    const std::vector<glm::vec3> faces = corners(strip);
    for (size_t f = 0; f < faces.size(); f += 3) {
        bool held = false;
        for (const MeshBounds& box : boxes) {
            bool inside = true;
            for (size_t c = f; c < f + 3; ++c)
                inside = inside &&
                         glm::all(glm::greaterThanEqual(faces[c], box.min + glm::vec3(margin * 0.5f))) &&
                         glm::all(glm::lessThanEqual(faces[c], box.max - glm::vec3(margin * 0.5f)));
            held = held || inside;
        }
        EXPECT_TRUE(held) << "face " << f / 3;
    }
}

} // namespace

// Built-in shapes and mesh drawing on the test window: the shapes' tables, their winding, the quad
// covering the viewport, the element count of each draw, and the layouts' attribute formats.
#include "assets/builtin_meshes.h"
#include "assets/mesh_binary.h"
#include "mesh_test_support.h"
#include "support/gl_window.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

using meshtest::countPrimitives;

class BuiltinMeshes : public ::testing::Test {
protected:
    // The shapes own GL objects (`gpu->vao`, `gpu->ibo`), so the window is asked for before a test
    // builds any of them.
    void SetUp() override { testgl::window(); }
};

// The triangles of `mesh` as corner positions, whether indexed or not.
static std::vector<std::array<glm::vec3, 3>> triangles(const Mesh& mesh) {
    std::vector<std::array<glm::vec3, 3>> result;
    size_t count = mesh.layout.indexed ? mesh.indices.size() : mesh.vertices.size();
    // Written as `i + 2 < count` because `count - 2` would wrap around for an empty mesh. One or
    // two leftover corners are ignored.
    for (size_t i = 0; i + 2 < count; i += 3) {
        std::array<glm::vec3, 3> corners;
        for (int c = 0; c < 3; ++c) {
            size_t vertex = mesh.layout.indexed ? mesh.indices[i + c] : i + c;
            // `at` throws on an index outside the vertices, so a bad table fails the test instead
            // of reading past the array.
            corners[c] = glm::vec3(mesh.vertices.at(vertex).position);
        }
        result.push_back(corners);
    }
    return result;
}

// Not normalised, since the callers use only its sign or direction. A triangle with no area gives
// zero and so fails their greater-than-zero checks.
static glm::vec3 faceNormal(const std::array<glm::vec3, 3>& t) {
    return glm::cross(t[1] - t[0], t[2] - t[0]);
}

// Counter-clockwise seen from outside a convex shape: the face normal points away from its centre.
static void expectOutwardWinding(const Mesh& mesh, glm::vec3 centre, const char* name) {
    // The direction from `centre` to the triangle's middle stands in for "outwards", which holds
    // only while `centre` lies inside the shape.
    for (const auto& t : triangles(mesh)) {
        glm::vec3 middle = (t[0] + t[1] + t[2]) / 3.0f;
        EXPECT_GT(glm::dot(faceNormal(t), middle - centre), 0.0f)
            << name << " triangle at " << middle.x << "," << middle.y << "," << middle.z;
    }
}

TEST_F(BuiltinMeshes, QuadTableFacesPlusZ) {
    QuadMesh quad;
    const glm::vec3 positions[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    const glm::vec2 texCoords[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    ASSERT_EQ(quad.vertexCount, 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.vertices[i].position, glm::vec4(positions[i], 1.0f));
        EXPECT_EQ(quad.vertices[i].texCoord, texCoords[i]);
        EXPECT_EQ(quad.vertices[i].normal, glm::vec3(0, 0, 1));
        EXPECT_EQ(quad.vertices[i].color, glm::vec4(1.0f));
    }
    // Triangle 0, 2, 1 runs (-1,-1), (1,-1), (-1,1). Its edges (2,0) and (0,2) give a cross
    // product of z = 4, so it faces +z.
    EXPECT_EQ(quad.indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    // Compares every byte of the layout, so a change to any of its fields shows up here.
    EXPECT_EQ(memcmp(&quad.layout, &kSurfaceLayout, sizeof(VertexLayout)), 0);
    for (const auto& t : triangles(quad)) EXPECT_GT(faceNormal(t).z, 0.0f);
}

// Corners are not shared between faces, because each face needs its own normal: 6 faces of 4
// vertices make 24, and 6 faces of 2 triangles make 36 indices.
TEST_F(BuiltinMeshes, CubeFacesWindOutwardsAlongTheirNormals) {
    CubeMesh cube;
    ASSERT_EQ(cube.vertexCount, 24u);
    ASSERT_EQ(cube.indexCount, 36);
    EXPECT_EQ(memcmp(&cube.layout, &kSurfaceLayout, sizeof(VertexLayout)), 0);
    for (uint32_t f = 0; f < 6; ++f) {
        // Face 1, for example, must use 4, 5, 7 and 4, 7, 6: two triangles sharing the diagonal
        // from its first corner to its last.
        const uint32_t expected[6] = {4 * f, 4 * f + 1, 4 * f + 3, 4 * f, 4 * f + 3, 4 * f + 2};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(cube.indices[6 * f + i], expected[i]) << "face " << f;
    }
    const glm::vec2 sideTexCoords[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const glm::vec2 topTexCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (uint32_t v = 0; v < 24; ++v) {
        const Vertex& vertex = cube.vertices[v];
        // Vertices 20 to 23 are the +y face, the one whose texture runs the other way in v.
        const glm::vec2* texCoords = v / 4 == 5 ? topTexCoords : sideTexCoords;
        EXPECT_EQ(vertex.texCoord, texCoords[v % 4]) << "vertex " << v;
        EXPECT_EQ(vertex.position.w, 1.0f);
        // Every corner of a face lies on the face's plane at distance 1 along its normal.
        EXPECT_EQ(glm::dot(glm::vec3(vertex.position), vertex.normal), 1.0f) << "vertex " << v;
    }
    const glm::vec3 faceNormals[6] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    // Fixes the order of the faces: +z, +x, -z, -x, -y, +y. The texture coordinate check above
    // relies on the +y face being last.
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(cube.vertices[4 * f].normal, faceNormals[f]) << "face " << f;
    EXPECT_EQ(cube.vertices[0].position, glm::vec4(-1, -1, 1, 1));
    EXPECT_EQ(cube.vertices[23].position, glm::vec4(1, 1, -1, 1));
    expectOutwardWinding(cube, glm::vec3(0.0f), "cube");
    // Compares the winding with the stored normal too, so that culling and lighting agree on which
    // side is the front. Triangle `t` begins at index 3t.
    auto all = triangles(cube);
    for (size_t t = 0; t < all.size(); ++t)
        EXPECT_GT(glm::dot(faceNormal(all[t]), cube.vertices[cube.indices[3 * t]].normal), 0.0f);
}

TEST_F(BuiltinMeshes, TetraIsTwelveColouredCornersWindingOutwards) {
    TetraMesh tetra;
    const glm::vec3 a(0.0f, 0.65f, 0.0f), b(0.0f, -0.35f, -1.0f), c(-0.87f, -0.35f, 0.5f),
        d(0.87f, -0.35f, 0.5f);
    const glm::vec4 red(1, 0, 0, 1), yellow(1, 1, 0, 1), magenta(1, 0, 1, 1);
    // With no index buffer, each of the four faces spells out its three corners, which makes 12
    // vertices.
    const glm::vec3 positions[12] = {a, b, c, b, a, d, d, a, c, b, d, c};
    // Colours follow the place in the table, not the corner: `d` is magenta in the second face but
    // red in the third and fourth.
    const glm::vec4 colors[12] = {red, red, yellow, red, red, magenta, red, red, yellow, red, red, magenta};
    ASSERT_EQ(tetra.vertexCount, 12u);
    EXPECT_TRUE(tetra.indices.empty());
    EXPECT_EQ(memcmp(&tetra.layout, &kTetraLayout, sizeof(VertexLayout)), 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tetra.vertices[i].position, glm::vec4(positions[i], 1.0f)) << i;
        EXPECT_EQ(tetra.vertices[i].color, colors[i]) << i;
        EXPECT_EQ(tetra.vertices[i].normal, glm::vec3(0.0f));
        EXPECT_EQ(tetra.vertices[i].texCoord, glm::vec2(0.0f));
    }
    // The average of the corners, here (0, -0.1, 0), lies inside the tetrahedron, as the winding
    // check requires.
    expectOutwardWinding(tetra, (a + b + c + d) / 4.0f, "tetra");
}

TEST_F(BuiltinMeshes, QuadBunchNumbersTenThousandQuadsInAlpha) {
    // Four vertices and six indices for each of the 10000 quads give the two counts below.
    std::unique_ptr<MultiQuadMesh> bunch = createQuadBunch();
    ASSERT_EQ(bunch->vertexCount, 40000u);
    ASSERT_EQ(bunch->indexCount, 60000);
    EXPECT_EQ(memcmp(&bunch->layout, &kMultiQuadLayout, sizeof(VertexLayout)), 0);
    QuadMesh quad;
    for (uint32_t k = 0; k < 10000; ++k) {
        for (uint32_t corner = 0; corner < 4; ++corner) {
            Vertex expected = quad.vertices[corner];
            // Alpha carries the quad's number, well above the usual 0 to 1 range. A float holds
            // every integer up to 9999 exactly, so comparing bytes is valid.
            expected.color.a = float(k);
            // An assertion that stops at the first mismatch, so one wrong rule does not print
            // 40000 failures.
            ASSERT_EQ(memcmp(&bunch->vertices[4 * k + corner], &expected, sizeof(Vertex)), 0) << k;
        }
        // Each quad repeats the single quad's pattern, moved on by four vertices: quad 2 uses 8,
        // 10, 9, 9, 10, 11.
        for (int i = 0; i < 6; ++i) ASSERT_EQ(bunch->indices[6 * k + i], 4 * k + quad.indices[i]) << k;
    }
}

TEST_F(BuiltinMeshes, LayoutsFeedTheDocumentedAttributes) {
    struct Expected {
        const VertexLayout* layout;
        uint8_t enabled[4];
        uint8_t indexed;
    };
    const int32_t components[4] = {4, 4, 3, 2};
    // The attributes follow each other without gaps: 16, 16, 12 and 8 bytes add up to the 52-byte
    // stride. Switching one off does not move the others, because all layouts read the same
    // vertex; attribute 2 stays at 32 even where attribute 1 is off.
    const uint32_t offsets[4] = {0, 16, 32, 44};
    for (const Expected& e :
         {Expected{&kSurfaceLayout, {1, 0, 1, 1}, 1}, Expected{&kColoredSurfaceLayout, {1, 1, 1, 1}, 1},
          Expected{&kTetraLayout, {1, 1, 0, 0}, 0}, Expected{&kMultiQuadLayout, {1, 1, 0, 1}, 1}}) {
        EXPECT_EQ(memcmp(e.layout->enabled, e.enabled, 4), 0);
        EXPECT_EQ(e.layout->indexed, e.indexed);
        for (int i = 0; i < 4; ++i) {
            const AttributeFormat& format = e.layout->attributes[i];
            if (!e.enabled[i]) {
                // An attribute that is switched off must have an all-zero format, with no leftover
                // offset or stride.
                AttributeFormat zero{};
                EXPECT_EQ(memcmp(&format, &zero, sizeof zero), 0) << i;
                continue;
            }
            EXPECT_EQ(format.components, components[i]);
            EXPECT_EQ(format.type, uint32_t(GL_FLOAT));
            EXPECT_EQ(format.normalized, 0);
            EXPECT_EQ(format.stride, 52);
            EXPECT_EQ(format.offset, offsets[i]);
        }
    }
}

// Back faces are culled, so the quad shows only if its triangles are counter-clockwise towards +z.
TEST_F(BuiltinMeshes, QuadDrawnByAPassThroughShaderCoversTheViewportExactly) {
    // The viewport starts away from the window's corner, so a quad drawn too large would spill
    // onto cleared pixels on any side and be noticed.
    const int x = 64, y = 32, width = 256, height = 128;
    GLuint program = meshtest::buildPassThroughProgram();
    QuadMesh quad;
    // The window is shared by the tests, so the state that decides which pixels are written is set
    // here, not assumed.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The scissor box limits `glClear` as well as drawing, while the viewport does not limit the
    // clear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glViewport(0, 0, testgl::window().width(), testgl::window().height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(x, y, width, height);
    glUseProgram(program);
    // `glUniform4f` acts on the program in use, so it has to follow `glUseProgram`.
    glUniform4f(glGetUniformLocation(program, "tint"), 1, 0, 0, 1);
    quad.draw(GL_TRIANGLES);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDeleteProgram(program);

    // The viewport and a one-pixel ring around it.
    std::vector<uint8_t> pixels = testgl::readPixels(x - 1, y - 1, width + 2, height + 2);
    // Wrong pixels are counted and reported once, instead of one failure for each of up to 258 x
    // 130.
    int wrong = 0;
    for (int row = 0; row < height + 2; ++row) {
        for (int column = 0; column < width + 2; ++column) {
            // Rows 1 to 128 and columns 1 to 256 are the viewport; row 0, row 129, column 0 and
            // column 257 form the ring that must stay black.
            bool inside = row >= 1 && row <= height && column >= 1 && column <= width;
            // Four bytes per pixel: the viewport's first pixel, at row 1 and column 1, starts at
            // byte (258 + 1) * 4 = 1036. Alpha is not compared.
            const uint8_t* p = &pixels[(size_t(row) * (width + 2) + column) * 4];
            if (p[0] != (inside ? 255 : 0) || p[1] != 0 || p[2] != 0) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BuiltinMeshes, DrawSendsTheWholeIndexOrVertexRangeOnce) {
    GLuint program = meshtest::buildPassThroughProgram();
    glUseProgram(program);
    QuadMesh quad;
    CubeMesh cube;
    TetraMesh tetra;
    std::unique_ptr<MultiQuadMesh> bunch = createQuadBunch();
    // The same six indices make two triangles or three separate lines, so these two counts
    // together show that the mode is passed on and the range is drawn once.
    EXPECT_EQ(countPrimitives([&] { quad.draw(GL_TRIANGLES); }), 2u);
    EXPECT_EQ(countPrimitives([&] { quad.draw(GL_LINES); }), 3u);
    EXPECT_EQ(countPrimitives([&] { cube.draw(GL_TRIANGLES); }), 12u);
    // Not indexed, so the count comes from the 12 vertices: four triangles.
    EXPECT_EQ(countPrimitives([&] { tetra.draw(GL_TRIANGLES); }), 4u);
    EXPECT_EQ(countPrimitives([&] { bunch->draw(GL_TRIANGLES); }), 20000u);
    EXPECT_EQ(quad.elementCount(), 6);
    EXPECT_EQ(tetra.elementCount(), 12);

    // An indexed layout with no index data draws nothing.
    meshtest::ScratchDataRoot root("draw");
    // Three vertices would make one triangle if the draw fell back to the vertex count, so the
    // zero expected below shows that an indexed layout does not do so.
    std::vector<Vertex> triangle{meshtest::vertexAt(0, 0, 0), meshtest::vertexAt(1, 0, 0),
                                 meshtest::vertexAt(0, 1, 0)};
    std::string path = (root.path / "meshes" / "noindex.kpl").string();
    meshtest::writeFile(path, meshtest::kplBytes(1, kSurfaceLayout, triangle, 0, {}));
    Mesh noIndices(path);
    EXPECT_EQ(noIndices.vertexCount, 3u);
    EXPECT_EQ(countPrimitives([&] { noIndices.draw(GL_TRIANGLES); }), 0u);
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BuiltinMeshes, UploadDescribesEachEnabledAttributeInTheVertexArray) {
    TetraMesh tetra;
    CubeMesh cube;
    // One shape without indices and one with them, so both outcomes of the index buffer check are
    // covered.
    for (Mesh* mesh : {static_cast<Mesh*>(&tetra), static_cast<Mesh*>(&cube)}) {
        // The attribute settings and the element buffer binding belong to the bound vertex array,
        // so every query below reads this mesh's own state.
        glBindVertexArray(mesh->gpu->vao);
        for (GLuint i = 0; i < 4; ++i) {
            GLint enabled = 0, size = 0, stride = 0;
            void* offset = nullptr;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            EXPECT_EQ(enabled != 0, mesh->layout.enabled[i] != 0) << i;
            if (!enabled) continue;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            // With a vertex buffer attached, the "pointer" is a byte offset into that buffer,
            // which is why it is compared with the layout's offset.
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
            EXPECT_EQ(size, mesh->layout.attributes[i].components);
            EXPECT_EQ(stride, 52);
            EXPECT_EQ(uintptr_t(offset), mesh->layout.attributes[i].offset);
        }
        GLint elementBuffer = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        EXPECT_EQ(GLuint(elementBuffer), mesh->gpu->ibo);
        // A mesh without indices must have no index buffer at all, so for the tetrahedron both the
        // binding and `ibo` are 0.
        EXPECT_EQ(mesh->gpu->ibo != 0, mesh->layout.indexed != 0);
    }
    glBindVertexArray(0);
}

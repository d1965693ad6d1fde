// ".kpl" files: what a good file reads back as, and the fatal messages of bad versions, short files
// and counts the file cannot hold (checked before anything is allocated or copied).
#include "assets/mesh_binary.h"
#include "mesh_test_support.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <cstring>

using meshtest::kplBytes;
using meshtest::vertexAt;

// Checks what assets::readMeshBinary returns for a well-formed file and which fatal message a
// broken one gives, either through that call or through the Mesh constructor that takes a path.
// Each test builds its bytes in memory with kplBytes, sometimes cuts or patches them, stores them
// with write() under the scratch root and loads the resulting path. The fixture's three-vertex
// triangle is the shared input, so the expected sizes follow from 3 vertices of 52 bytes, which is
// 156 bytes of vertex data.
class MeshBinary : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = root.path / "meshes" / name;
        meshtest::writeFile(path, bytes);
        return path.string();
    }
    meshtest::ScratchDataRoot root{"binary"};
    std::vector<Vertex> triangle{vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0)};
};

TEST_F(MeshBinary, ReadsLayoutVerticesAndIndicesAsStored) {
    // vertexAt gives every vertex the same white colour, so one colour is changed here to make a
    // misplaced colour field show up in the byte comparison below.
    triangle[1].color = glm::vec4(0.25f, 0.5f, 0.75f, 1.0f);
    std::string path = write("tri.kpl", kplBytes(1, kColoredSurfaceLayout, triangle, 3, {0, 1, 2}));
    MeshFileData data = assets::readMeshBinary(path);
    EXPECT_EQ(memcmp(&data.layout, &kColoredSurfaceLayout, sizeof(VertexLayout)), 0);
    ASSERT_EQ(data.vertices.size(), 3u);
    EXPECT_EQ(memcmp(data.vertices.data(), triangle.data(), 3 * sizeof(Vertex)), 0);
    EXPECT_EQ(data.indexCount, 3);
    EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 2}));
}

// A negative count is handed back as stored, not clamped to 0, so code that uses indexCount has to
// test for "above zero" rather than "not zero".
TEST_F(MeshBinary, IndexCountZeroOrBelowMeansNoIndexData) {
    for (int32_t indexCount : {0, -5}) {
        MeshFileData data =
            assets::readMeshBinary(write("flat.kpl", kplBytes(1, kSurfaceLayout, triangle, indexCount, {})));
        EXPECT_EQ(data.vertices.size(), 3u);
        EXPECT_EQ(data.indexCount, indexCount);
        EXPECT_TRUE(data.indices.empty());
    }
}

TEST_F(MeshBinary, BadVersionsAndMissingFilesAreFatal) {
    std::string version2 = write("v2.kpl", kplBytes(2, kSurfaceLayout, triangle, 0, {}));
    // These four bytes end just before the version field, so no version can be read and the
    // message reports -1, the same as for the empty file.
    std::string fourBytes = write("four.kpl", "KPL0");
    std::string empty = write("empty.kpl", "");
    EXPECT_FATAL(Mesh mesh(version2), "Mesh version 2 is invalid!");
    EXPECT_FATAL(Mesh mesh(fourBytes), "Mesh version -1 is invalid!");
    EXPECT_FATAL(Mesh mesh(empty), "Mesh version -1 is invalid!");
    EXPECT_FATAL(Mesh mesh((root.path / "meshes" / "missing.kpl").string()),
                 "Couldn't load mesh binary from '.*meshes/missing.kpl'!");
    // The path names the folder itself, which exists but cannot be read as a file; it must give
    // the load message and not a version message.
    EXPECT_FATAL(Mesh mesh((root.path / "meshes").string()), "Couldn't load mesh binary from '.*meshes'!");
}

TEST_F(MeshBinary, FileShorterThanItsCountsIsFatalNamingTheFile) {
    const std::string good = kplBytes(1, kSurfaceLayout, triangle, 3, {0, 1, 2});
    // Offsets into the good file: the layout ends at 8 + 88 = 96, the vertex count takes 4 bytes
    // and the vertices 156, so verticesEnd is 256. The index count and 12 bytes of indices bring
    // the file to 272 bytes.
    const size_t layoutEnd = 8 + sizeof(VertexLayout), verticesEnd = layoutEnd + 4 + 3 * sizeof(Vertex);
    std::string hugeVertexCount = good, hugeIndexCount = good;
    uint32_t allVertices = UINT32_MAX;
    int32_t manyIndices = INT32_MAX;
    // Only the count is overwritten and the data stays, so 272 - 100 = 172 bytes remain while
    // 4294967295 * 52 = 223338299340 are asked for. That product does not fit 32 bits, so the size
    // has to be computed in a wider type.
    memcpy(&hugeVertexCount[layoutEnd], &allVertices, 4);
    memcpy(&hugeIndexCount[verticesEnd], &manyIndices, 4);
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Each cut ends inside or just before a different field, in file order. The first keeps 50
    // bytes, of which 8 are the header, leaving 42 for a layout of 88.
    const Case cases[] = {
        {good.substr(0, 50), "the vertex layout needs 88 bytes, only 42 are left"},
        {good.substr(0, layoutEnd + 2), "the vertex count needs 4 bytes, only 2 are left"},
        {good.substr(0, verticesEnd - 1), "the vertex data needs 156 bytes, only 155 are left"},
        {good.substr(0, verticesEnd), "the index count needs 4 bytes, only 0 are left"},
        {good.substr(0, good.size() - 2), "the index data needs 12 bytes, only 10 are left"},
        {hugeVertexCount, "the vertex data needs 223338299340 bytes, only 172 are left"},
        {hugeIndexCount, "the index data needs 8589934588 bytes, only 12 are left"},
    };
    for (const Case& c : cases) {
        std::string path = write("short.kpl", c.bytes);
        EXPECT_EXIT(Mesh mesh(path), ::testing::ExitedWithCode(1),
                    std::string("ERROR: Mesh binary '.*meshes/short.kpl' ends early: ") + c.message);
    }
}

TEST_F(MeshBinary, IndexPastTheVerticesIsFatal) {
    // With 3 vertices the valid indices are 0 to 2, so 3 is the smallest bad one. The position in
    // the message counts from zero.
    std::string path = write("stray.kpl", kplBytes(1, kSurfaceLayout, triangle, 3, {0, 3, 1}));
    EXPECT_FATAL(assets::readMeshBinary(path),
                 "Mesh binary '.*stray.kpl': index 3 at position 1 is outside its 3 vertices");
}

// The layout reaches glVertexAttribPointer unchanged, so it is checked against the 52-byte record
// and the vertex buffer first; a disabled attribute may hold anything.
TEST_F(MeshBinary, AttributeLayoutsOutsideTheVerticesAreFatalNamingTheAttribute) {
    struct Case {
        int attribute;
        AttributeFormat format;
        const char* message; // nullptr: the layout is good
    };
    // The good cases end exactly on the limit: offset 44 plus two floats is 52, and offset 48 plus
    // four bytes is 52. Offset 40 plus 16 bytes reaches 56 and fails. With stride 104 the third
    // vertex would start at 208, beyond the 156 bytes of the buffer. Brackets in the messages are
    // escaped because EXPECT_EXIT matches a regular expression.
    const Case cases[] = {
        {0, {4, GL_FLOAT, 0, {}, 52, 0}, nullptr},
        {3, {2, GL_FLOAT, 0, {}, 52, 44}, nullptr},
        {0, {4, GL_FLOAT, 0, {}, 0, 0}, nullptr}, // tightly packed: still inside the buffer
        {2, {4, GL_UNSIGNED_BYTE, 1, {}, 52, 48}, nullptr},
        {1, {4, GL_FLOAT, 0, {}, 52, 40}, "attribute 1 \\(16 bytes at offset 40, stride 52\\) reads outside"},
        {3,
         {2, GL_FLOAT, 0, {}, 52, 4000000000u},
         "attribute 3 \\(8 bytes at offset 4000000000, stride 52\\)"},
        {0,
         {4, GL_FLOAT, 0, {}, 104, 0},
         "attribute 0 \\(16 bytes at offset 0, stride 104\\) reads outside its 3 "
         "vertices of 52 bytes"},
        {0, {4, GL_FLOAT, 0, {}, -52, 0}, "attribute 0 \\(16 bytes at offset 0, stride -52\\)"},
        {2, {0, GL_FLOAT, 0, {}, 52, 32}, "attribute 2 has 0 components of type 0x1406"},
        {2, {5, GL_FLOAT, 0, {}, 52, 32}, "attribute 2 has 5 components of type 0x1406"},
        {1, {4, 0x1234, 0, {}, 52, 16}, "attribute 1 has 4 components of type 0x1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        VertexLayout layout = kSurfaceLayout;
        // The attribute is switched on explicitly because a disabled one is not checked, and a bad
        // format in it would then load without a message.
        layout.enabled[c.attribute] = 1;
        layout.attributes[c.attribute] = c.format;
        std::string path = write("layout.kpl", kplBytes(1, layout, triangle, 3, {0, 1, 2}));
        if (!c.message)
            EXPECT_EQ(assets::readMeshBinary(path).vertices.size(), 3u);
        else
            EXPECT_EXIT(assets::readMeshBinary(path), ::testing::ExitedWithCode(1),
                        std::string("ERROR: Mesh binary '.*layout.kpl': ") + c.message);
    }
    VertexLayout disabledGarbage = kSurfaceLayout;
    // This relies on kSurfaceLayout leaving attribute 1 disabled; if it were enabled there, these
    // values would be fatal.
    disabledGarbage.attributes[1] = {99, 0xdead, 7, {}, -1, 0xffffffffu};
    EXPECT_EQ(assets::readMeshBinary(write("off.kpl", kplBytes(1, disabledGarbage, triangle, 0, {})))
                  .vertices.size(),
              3u);
}

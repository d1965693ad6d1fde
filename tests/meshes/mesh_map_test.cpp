// The mesh map's file rules on a copy of the fixture folder: a binary twin wins over its OBJ file,
// an OBJ alone is converted with the layout its colours ask for, other extensions (compared
// case-sensitively) are skipped with a warning, and every load prints its time.
#include "assets/asset_map.h"
#include "assets/mesh.h"
#include "assets/objloader.h"
#include "mesh_test_support.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace fs = std::filesystem;

// Loads meshes through MeshMap from a scratch copy of the fixture folder, so tests can add and
// delete files freely. SetUp opens the GL window, copies the folder and then puts a three-vertex
// cube.kpl beside the 24-vertex cube.obj; the vertex count of the stored "cube" therefore tells
// which file was used. The tests cover loading the whole folder, loading one file by name, and
// drawing a converted OBJ directly.
class MeshMapLoad : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::window();
        // The scratch root's constructor has already made the target folder, so this merges into
        // it, and overwrite_existing replaces files already present instead of throwing.
        fs::copy(fs::path(MOK_FIXTURES_DIR) / "meshes" / "meshes", root.path / "meshes",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::vector<Vertex> marker{meshtest::vertexAt(0, 0, 0), meshtest::vertexAt(1, 0, 0),
                                   meshtest::vertexAt(0, 1, 0)};
        // Written after the copy, so that no copied file can replace it.
        meshtest::writeFile(root.path / "meshes" / "cube.kpl",
                            meshtest::kplBytes(1, kSurfaceLayout, marker, 3, {0, 1, 2}));
    }
    static bool sameLayout(const Mesh* mesh, const VertexLayout& layout) {
        return memcmp(&mesh->layout, &layout, sizeof layout) == 0;
    }
    meshtest::ScratchDataRoot root{"map"};
    MeshMap map;
};

TEST_F(MeshMapLoad, FolderKeepsTheBinaryTwinConvertsLoneObjAndSkipsOtherExtensions) {
    CaptureStdout();
    CaptureStderr();
    int stored = map.loadAssets();
    std::string out = GetCapturedStdout();
    std::string err = GetCapturedStderr();

    EXPECT_EQ(stored, 2); // cube.kpl and triangle.obj; empty.obj has nothing to draw
    ASSERT_NE(map.find("cube"), nullptr);
    EXPECT_EQ(map.find("cube")->vertexCount, 3u) << "the binary file, not the 24-vertex OBJ";
    ASSERT_NE(map.find("triangle"), nullptr);
    EXPECT_TRUE(sameLayout(map.find("triangle"), kSurfaceLayout));
    EXPECT_EQ(map.find("Cube"), nullptr);
    EXPECT_EQ(map.find("notes"), nullptr);
    EXPECT_EQ(map.find("empty"), nullptr);

    EXPECT_NE(err.find("WARNING: Skipping mesh with invalid file extension .txt\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("WARNING: Skipping mesh with invalid file extension .OBJ\n"), std::string::npos)
        << err;
    // Counts the matches of a pattern in the captured output; the number of milliseconds varies,
    // so the patterns accept any digits.
    auto count = [&](const char* pattern) {
        std::regex line(pattern);
        return std::distance(std::sregex_iterator(out.begin(), out.end(), line), std::sregex_iterator());
    };
    EXPECT_EQ(count(R"(ptr = new Mesh\(fsys::buildDataPath\(dataDirectory \+ file\)\); took \d+ ms\n)"), 1)
        << out;
    // The two conversions are triangle.obj and empty.obj: the time is printed even when nothing is
    // stored. cube.obj is missing because its binary twin is used instead.
    EXPECT_EQ(count(R"(ptr = mok::util::loadWavefrontObj\(dataDirectory \+ file\); took \d+ ms\n)"), 2)
        << out;
}

TEST_F(MeshMapLoad, ObjLoadsOnlyWithoutABinaryTwinAndReplacesWhatWasStored) {
    CaptureStdout();
    // While cube.kpl exists, asking for the OBJ is refused and stores nothing, not even the
    // binary.
    EXPECT_FALSE(map.load("cube.obj"));
    EXPECT_EQ(map.find("cube"), nullptr);

    // A one-vertex placeholder takes the name first, so the 24 vertices found later prove that the
    // load replaced it.
    map.add(std::make_unique<Mesh>(kSurfaceLayout, std::vector<Vertex>{meshtest::vertexAt(0, 0, 0)},
                                   std::vector<uint32_t>{}),
            "cube");
    fs::remove(root.path / "meshes" / "cube.kpl");
    EXPECT_TRUE(map.load("cube.obj"));
    // Ends the capture; the printed time is not needed here.
    GetCapturedStdout();
    Mesh* cube = map.find("cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->vertexCount, 24u);
    EXPECT_EQ(cube->indexCount, 36);
    EXPECT_TRUE(sameLayout(cube, kColoredSurfaceLayout));
    EXPECT_EQ(cube->vertices[0].color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshMapLoad, ConvertedObjDrawsItsTriangles) {
    // The loader is called directly, so the cube.kpl beside the file plays no part. It returns a
    // raw pointer that the caller owns.
    std::unique_ptr<Mesh> cube(mok::util::loadWavefrontObj("meshes/cube.obj"));
    GLuint program = meshtest::buildPassThroughProgram();
    glUseProgram(program);
    // 36 indices taken three at a time make 12 triangles.
    EXPECT_EQ(meshtest::countPrimitives([&] { cube->draw(GL_TRIANGLES); }), 12u);
    glUseProgram(0);
    glDeleteProgram(program);
}

// The shared uniform blocks in a real context: the "TransformMatrices" bytes for a known camera, the
// inverse-transpose normal matrix, the block layout GLSL sees, the bindings a shader build makes, and
// the camera uniforms.
#include "assets/shader.h"
#include "platform/fsys.h"
#include "render/camera.h"
#include "render/shared_uniforms.h"
#include "support/gl_window.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Points the data root at the fixture tree for one test.
class FixtureRoot {
public:
    // The old root is saved before the body replaces it, and the destructor puts it back even when
    // an ASSERT leaves the test early.
    FixtureRoot() : previous(fsys::dataRoot) { fsys::dataRoot = MOK_FIXTURES_DIR "/assets/"; }
    ~FixtureRoot() { fsys::dataRoot = previous; }

private:
    std::string previous;
};

// Compares element by element with an absolute tolerance, since inverses and products worked out
// along another path may differ in the last bits. The first glm index is the column.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
}

// Copies 16 floats; glm and std140 both store a mat4 by columns, so nothing is transposed. The
// caller keeps offset + 64 within the bytes: the last matrix, at 576, ends exactly at 640.
glm::mat4 mat4At(const std::vector<uint8_t>& bytes, size_t offset) {
    glm::mat4 m;
    memcpy(&m[0][0], bytes.data() + offset, 64);
    return m;
}

// The three 16-byte columns of the normal matrix, padding dropped.
glm::mat3 mat3At(const std::vector<uint8_t>& bytes, size_t offset) {
    glm::mat3 m;
    // std140 pads each mat3 column to 16 bytes. For offset 512 the columns start at 512, 528 and
    // 544, and the last 4 bytes of each are skipped.
    for (int c = 0; c < 3; ++c) memcpy(&m[c][0], bytes.data() + offset + 16 * size_t(c), 12);
    return m;
}

class TransformBlock : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::window();
        shared = std::make_unique<SharedUniforms>();
        // As the renderer does: every program built from here on gets the blocks and screen size.
        listener =
            assets::addShaderBuildListener([this](const Shader& shader) { shared->prepareProgram(shader); });
        camera.lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0));
        camera.setPerspective(60.0f, 1280.0f, 720.0f, 0.1f, 100.0f);
    }
    // The listener captures this fixture, so it must go before the fixture does; a later shader
    // build would otherwise call into a destroyed object.
    void TearDown() override { assets::removeShaderBuildListener(listener); }

    // Uploads the block for `model` and reads the buffer back.
    std::vector<uint8_t> upload(const glm::mat4& model) {
        // The model goes in before the two calls below, because modelView, its inverse and the
        // normal matrix depend on it.
        shared->model = model;
        shared->updateMatrices(camera);
        shared->uploadTransforms(camera);
        std::vector<uint8_t> bytes(640);
        // Binding to the plain target leaves the indexed binding points, which the programs read
        // through, as they were.
        glBindBuffer(GL_UNIFORM_BUFFER, shared->transformBuffer);
        glGetBufferSubData(GL_UNIFORM_BUFFER, 0, 640, bytes.data());
        return bytes;
    }

    std::unique_ptr<SharedUniforms> shared;
    Camera camera;
    int listener = 0;
};

TEST_F(TransformBlock, CameraAtZ5WithIdentityModel) {
    std::vector<uint8_t> bytes = upload(glm::mat4(1.0f));
    // The camera looks down -z with no turn, so the view is only a shift by -5.
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
    // glm takes radians here, while the camera was given degrees.
    const glm::mat4 projection = glm::perspectiveFov(glm::radians(60.0f), 1280.0f, 720.0f, 0.1f, 100.0f);

    expectMatrixNear(mat4At(bytes, 0), view);
    expectMatrixNear(mat4At(bytes, 64), glm::inverse(view));
    expectMatrixNear(mat4At(bytes, 128), projection);
    expectMatrixNear(mat4At(bytes, 192), glm::inverse(projection));
    expectMatrixNear(mat4At(bytes, 256), projection * view);
    // With an identity model the view-projection at 256 and the model-view-projection at 320 are
    // equal.
    expectMatrixNear(mat4At(bytes, 320), projection * view);
    expectMatrixNear(mat4At(bytes, 384), view); // modelView = view
    expectMatrixNear(mat4At(bytes, 448), glm::mat4(1.0f));
    EXPECT_EQ(mat3At(bytes, 512), glm::mat3(1.0f));
    // The normal matrix takes 3 * 16 = 48 bytes, so it ends at 560; the 16 reserved bytes up to
    // 576 must be zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 560, bytes.begin() + 576), std::vector<uint8_t>(16, 0));
    expectMatrixNear(mat4At(bytes, 576), glm::inverse(view));
    // The CPU-side image must match the buffer byte for byte, padding included.
    EXPECT_EQ(0, memcmp(bytes.data(), shared->transformImage, 640));
}

// The normal matrix is the inverse transpose of the model's 3x3 part, so a scale of 4 gives 1/4 =
// 0.25 on the diagonal.
TEST_F(TransformBlock, UniformScaleDividesTheNormalMatrix) {
    std::vector<uint8_t> bytes = upload(glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)));
    glm::mat3 normal = mat3At(bytes, 512);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(normal[c][r], c == r ? 0.25f : 0.0f, 1e-6f);
    expectMatrixNear(mat4At(bytes, 384), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)) *
                                             glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)));
}

TEST_F(TransformBlock, ImageMatchesTheStd140LayoutGlslGives) {
    // Must come before the shader, whose relative path is looked up under the data root.
    FixtureRoot root;
    Shader shader("shaders/blocks.glsl");
    ASSERT_NE(shader.program, nullptr);
    const GLuint program = shader.program->id;
    GLint blockBytes = 0;
    glGetActiveUniformBlockiv(program, GLuint(shader.uniformBlockIndex("TransformMatrices")),
                              GL_UNIFORM_BLOCK_DATA_SIZE, &blockBytes);
    EXPECT_EQ(blockBytes, 640);

    const char* names[] = {"view",         "projectionInverse", "modelViewProjection", "model",
                           "normalMatrix", "reserved",          "modelViewInverse"};
    // Runs parallel to the names above. Each mat4 takes 64 bytes, so the eight before normalMatrix
    // end at 512.
    const GLint expectedOffsets[] = {0, 192, 320, 448, 512, 560, 576};
    GLuint indices[7];
    glGetUniformIndices(program, 7, names, indices);
    GLint offsets[7];
    glGetActiveUniformsiv(program, 7, indices, GL_UNIFORM_OFFSET, offsets);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(offsets[i], expectedOffsets[i]) << names[i];
}

TEST_F(TransformBlock, PreparingABuiltProgramBindsBothBlocksAndTheScreenSize) {
    FixtureRoot root;
    Shader shader("shaders/blocks.glsl");
    ASSERT_NE(shader.program, nullptr);
    const GLuint program = shader.program->id;

    GLint binding = -1;
    glGetActiveUniformBlockiv(program, GLuint(shader.uniformBlockIndex("TransformMatrices")),
                              GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, 0);
    glGetActiveUniformBlockiv(program, GLuint(shader.uniformBlockIndex("LightArray")),
                              GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, 1);

    GLint buffer = 0;
    GLint64 size = 0;
    // A block's binding number only selects an indexed slot; these queries check that the right
    // buffer sits in that slot. The size is that of the bound range.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &size);
    EXPECT_EQ(GLuint(buffer), shared->transformBuffer);
    EXPECT_EQ(size, 640);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 1, &size);
    EXPECT_EQ(GLuint(buffer), shared->lightBuffer);
    EXPECT_EQ(size, 192);

    float screen[2] = {0, 0};
    glGetUniformfv(program, shader.uniformLocation("screen.size.x"), &screen[0]);
    glGetUniformfv(program, shader.uniformLocation("screen.size.y"), &screen[1]);
    EXPECT_EQ(screen[0], 1280.0f);
    EXPECT_EQ(screen[1], 720.0f);
}

TEST_F(TransformBlock, CameraUniformsCarryHeightAsAspect) {
    FixtureRoot root;
    Shader shader("shaders/blocks.glsl");
    ASSERT_NE(shader.program, nullptr);
    // The target minus the position is (0, 0, -4), which normalises to the direction (0, 0, -1)
    // expected below.
    camera.lookAt(glm::vec3(1, 2, 3), glm::vec3(1, 2, -1));
    shader.use();
    setCameraUniforms(shader, camera);

    const GLuint program = shader.program->id;
    auto read = [&](const char* name, int count) {
        // glGetUniformfv writes as many floats as the uniform has components, so there is room for
        // a vec3 before the result is cut to count.
        std::vector<float> values(3, -1.0f);
        glGetUniformfv(program, shader.uniformLocation(name), values.data());
        values.resize(size_t(count));
        return values;
    };
    EXPECT_EQ(read("scenecam.pos", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(read("scenecam.dir", 3), (std::vector<float>{0, 0, -1}));
    // The aspect uniform carries the height in pixels, 720, and not the ratio 1280 / 720.
    EXPECT_EQ(read("scenecam.aspect", 1), std::vector<float>{720.0f});
    EXPECT_EQ(read("scenecam.near", 1), std::vector<float>{0.1f});
    EXPECT_EQ(read("scenecam.far", 1), std::vector<float>{100.0f});
}

} // namespace

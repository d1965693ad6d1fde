// The renderer's bookkeeping in a real context: start-up and clean-up, transforms that post-multiply
// the top, the transform block and draw records of each draw, material binding only after useMaterial
// (parameters winning over material values), camera uniforms only on the first program after a change,
// and the fatal errors for broken invariants and names that are not loaded.
#include "assets/mesh.h"
#include "assets/shader.h"
#include "platform/fsys.h"
#include "render/camera.h"
#include "render/matrix_stack.h"
#include "render/shared_uniforms.h"
#include "support/fatal.h"

#include "canvaso_test_support.h"

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace {

using rendertest::CanvasoTest;

// The tests drive the renderer through its static calls and check the outcome in public members,
// captured draw records or state read back from OpenGL. Because that state is static and shared,
// the fixture initialises and cleans up around each test, while the lifecycle test does both
// itself. A draw needs a material chosen with useMaterial and a non-empty matrix stack, so drawing
// tests set up both first. The helpers compare matrices element by element with a small tolerance
// and fetch matrices from the shared transform buffer after a draw.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
}

// Reads 64 bytes, the 16 floats of a mat4, straight from GPU memory, so it shows what the last
// upload left there and not a CPU-side copy. The offset is in bytes. The buffer stays bound to the
// generic GL_UNIFORM_BUFFER target afterwards; the indexed binding points that shaders read from
// are not touched.
glm::mat4 transformBlockMatrix(size_t offset) {
    glm::mat4 m;
    glBindBuffer(GL_UNIFORM_BUFFER, Canvaso::sharedUniforms->transformBuffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, GLintptr(offset), 64, &m[0][0]);
    return m;
}

// Byte offsets into the transform block. Both are multiples of a 64-byte mat4 (320 = 5 * 64, 448 =
// 7 * 64) and have to agree with the block's layout, or the tests compare unrelated bytes.
constexpr size_t kModelViewProjectionOffset = 320;
constexpr size_t kModelOffset = 448;

TEST(CanvasoLifecycle, InitRegistersBuiltInMeshesAndCleanupReleasesItsState) {
    testgl::window();
    ParamMap playerParams;
    Canvaso::params = &playerParams;

    testing::internal::CaptureStderr();
    Canvaso::init(testgl::window());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Initializing VELMO CANVASO"), std::string::npos);

    Mesh* tetra = assets::meshes.find("tetra");
    Mesh* quad = assets::meshes.find("quad");
    ASSERT_TRUE(tetra && quad);
    // Four triangular faces of three vertices each, stored without an index buffer; the quad
    // instead uses six indices for its two triangles.
    EXPECT_EQ(tetra->vertexCount, 12u);
    EXPECT_FALSE(tetra->layout.indexed);
    EXPECT_EQ(quad->indexCount, 6);
    EXPECT_TRUE(Canvaso::model->isEmpty());
    EXPECT_EQ(Canvaso::sceneCamera->dir, glm::vec3(0, 0, -1));
    EXPECT_EQ(Canvaso::material, nullptr);
    // Both flags start out set, so the first draw has to bind its material and send the camera.
    EXPECT_TRUE(Canvaso::materialDirty && Canvaso::cameraDirty);
    EXPECT_EQ(Canvaso::params, &playerParams) << "the player's map is set before init and must survive it";
    // The buffer name is copied now because sharedUniforms is null after cleanup, when the name is
    // needed to show that the buffer is gone.
    const GLuint transformBuffer = Canvaso::sharedUniforms->transformBuffer;
    EXPECT_TRUE(glIsBuffer(transformBuffer));

    // A program built while the renderer lives gets its "p_" names in the map and its blocks bound.
    const std::string previousRoot = fsys::dataRoot;
    fsys::dataRoot = MOK_FIXTURES_DIR "/assets/";
    {
        Shader params("shaders/params.glsl");
        Shader blocks("shaders/blocks.glsl");
        EXPECT_EQ(playerParams.count("p_speed"), 1u);
        // Starts at -1 so that a failed query, which leaves the variable alone, cannot pass for
        // binding 1.
        GLint binding = -1;
        glGetActiveUniformBlockiv(blocks.program->id, GLuint(blocks.uniformBlockIndex("LightArray")),
                                  GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(binding, 1);
    }

    testing::internal::CaptureStderr();
    Canvaso::cleanup();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CANVASO cleanup."), std::string::npos);
    EXPECT_FALSE(glIsBuffer(transformBuffer));
    EXPECT_EQ(Canvaso::model, nullptr);
    EXPECT_EQ(Canvaso::sceneCamera, nullptr);
    EXPECT_EQ(Canvaso::sharedUniforms, nullptr);
    EXPECT_EQ(assets::meshes.find("quad"), quad) << "the built-in meshes belong to the mesh map";
    // The map is emptied first, because the earlier build of this same shader file already put
    // "p_speed" in it. Any entry found after the rebuild must then come from the rebuild itself.
    playerParams.clear();
    Shader afterCleanup("shaders/params.glsl");
    EXPECT_TRUE(playerParams.empty()) << "a renderer that is gone no longer hears of builds";
    fsys::dataRoot = previousRoot;
    // Cleanup leaves the built-in meshes in the map, so the test has to empty it for the tests
    // that follow.
    assets::meshes.clear();
    // The map is a local variable; the static pointer would dangle once this test returns.
    Canvaso::params = nullptr;
}

TEST_F(CanvasoTest, TransformsPostMultiplyTheTop) {
    Canvaso::pushIdentity();
    const float angle = 0.7f;
    struct Step {
        const char* name;
        std::function<void()> apply;
        glm::mat4 factor;
    };
    const glm::mat4 identity(1.0f);
    // The steps accumulate on one matrix, so from the second step on the multiplication order
    // matters: translate(1, 2, 3) followed by a rotation about z keeps (1, 2, 3) as the
    // translation column, while the opposite order would turn it. The rotate step passes an axis
    // of length 2 and expects the matrix of the unit axis.
    const std::vector<Step> steps = {
        {"translate", [] { Canvaso::translate(1, 2, 3); }, glm::translate(identity, glm::vec3(1, 2, 3))},
        {"rotate normalises its axis", [&] { Canvaso::rotate(angle, 0, 0, 2); },
         glm::rotate(identity, angle, glm::vec3(0, 0, 1))},
        {"rotateX", [&] { Canvaso::rotateX(angle); }, glm::rotate(identity, angle, glm::vec3(1, 0, 0))},
        {"rotateY", [&] { Canvaso::rotateY(angle); }, glm::rotate(identity, angle, glm::vec3(0, 1, 0))},
        {"scale", [] { Canvaso::scale(glm::vec3(2, 3, 4)); }, glm::scale(identity, glm::vec3(2, 3, 4))},
    };
    glm::mat4 expected(1.0f);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        expected = expected * step.factor;
        expectMatrixNear(Canvaso::model->top(), expected);
    }

    // Pushing must duplicate the current top: the translation by 5 is expected on top of all
    // earlier steps, and popping must bring back the matrix as it was before.
    Canvaso::pushMatrix();
    Canvaso::translate(5, 0, 0);
    expectMatrixNear(Canvaso::model->top(), expected * glm::translate(identity, glm::vec3(5, 0, 0)));
    Canvaso::popMatrix();
    expectMatrixNear(Canvaso::model->top(), expected);
    EXPECT_EQ(Canvaso::model->size(), 1u);
}

TEST_F(CanvasoTest, CameraOperationsSetTheCameraAndMarkItDirty) {
    // Cleared by hand before each call, since the flag is already set after init and the check
    // would otherwise pass without the call doing anything.
    Canvaso::cameraDirty = false;
    Canvaso::perspective(60.0f, 1280.0f, 720.0f, 0.5f, 50.0f);
    EXPECT_TRUE(Canvaso::cameraDirty);
    expectMatrixNear(Canvaso::sceneCamera->projection,
                     glm::perspectiveFov(glm::radians(60.0f), 1280.0f, 720.0f, 0.5f, 50.0f));
    Canvaso::cameraDirty = false;
    Canvaso::lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0));
    EXPECT_TRUE(Canvaso::cameraDirty);
    // Looking from (0, 0, 5) at the origin is looking along -z, the default view direction, so the
    // view needs no rotation and only moves the world by -5 in z.
    expectMatrixNear(Canvaso::sceneCamera->view, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)));
}

TEST_F(CanvasoTest, EveryDrawUploadsItsTopAndIsRecorded) {
    addMaterial("probe_mat", "shader probe\nuniforms:\nfloat k 0.25\n");
    std::vector<Canvaso::DrawRecord> records;
    // The recorder holds a reference to a local vector. That vector is gone when the test body
    // returns, so nothing may draw before TearDown removes the recorder.
    Canvaso::setDrawRecorder([&records](const Canvaso::DrawRecord& record) { records.push_back(record); });
    Canvaso::perspective(60.0f, 1280.0f, 720.0f, 0.5f, 50.0f);
    Canvaso::lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0));
    Canvaso::useMaterial("probe_mat");
    Canvaso::pushIdentity();
    Canvaso::translate(1, 2, 3);
    // Taken by value, because the top is overwritten further down and this matrix is still
    // compared after that.
    const glm::mat4 first = Canvaso::model->top();

    Canvaso::drawModel("quad");
    expectMatrixNear(transformBlockMatrix(kModelOffset), first);
    const Camera& camera = *Canvaso::sceneCamera;
    expectMatrixNear(transformBlockMatrix(kModelViewProjectionOffset),
                     camera.projection * camera.view * first);

    // The block follows the top even when the scene wrote it directly without saying so.
    Canvaso::model->top() = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    Canvaso::drawMesh(assets::meshes.find("tetra"), 3, GL_LINES);
    expectMatrixNear(transformBlockMatrix(kModelOffset), glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].model, "quad");
    EXPECT_EQ(records[0].material, "probe_mat");
    // The stack top has since become a scale by 2, so this passes only if the record kept the
    // matrix as it was at the time of its draw.
    expectMatrixNear(records[0].top, first);
    EXPECT_EQ(records[0].instances, 1);
    EXPECT_EQ(records[0].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(records[1].model, "") << "a mesh drawn by pointer has no name";
    EXPECT_EQ(records[1].instances, 3);
    EXPECT_EQ(records[1].mode, GLenum(GL_LINES));
    EXPECT_FALSE(Canvaso::cameraDirty || Canvaso::materialDirty);
}

// A value changed behind the renderer's back survives the next draw with the same material; only a
// new useMaterial (even of the same name) binds the material, and the parameters over it, again.
TEST_F(CanvasoTest, MaterialIsBoundOncePerUseMaterialAndParametersWin) {
    addMaterial("probe_mat", "shader probe\nuniforms:\nfloat k 0.25\nfloat p_gain 1.0\n");
    // Differs from the material's 1.0, so the value read back tells which of the two was written
    // last.
    params["p_gain"] = 3.0f;
    Canvaso::pushIdentity();
    const Shader& probe = *assets::shaders.find("probe");

    Canvaso::useMaterial("probe_mat");
    EXPECT_EQ(Canvaso::material, assets::materials.find("probe_mat"));
    EXPECT_TRUE(Canvaso::materialDirty);
    Canvaso::drawModel("quad");
    EXPECT_FLOAT_EQ(uniformValue("probe", "k"), 0.25f);
    EXPECT_FLOAT_EQ(uniformValue("probe", "p_gain"), 3.0f) << "parameters are applied after the material";

    // glUniform1f writes to the program in use, so this relies on the draw above leaving the probe
    // program current.
    glUniform1f(probe.uniformLocation("k"), 0.75f);
    Canvaso::drawModel("quad");
    EXPECT_FLOAT_EQ(uniformValue("probe", "k"), 0.75f) << "a second draw must not bind the material again";

    Canvaso::useMaterial("probe_mat");
    Canvaso::drawModel("tetra");
    EXPECT_FLOAT_EQ(uniformValue("probe", "k"), 0.25f);

    // Without a parameter map the material's own value stands.
    Canvaso::params = nullptr;
    // The program still holds 3.0 from the earlier bind. Choosing the material again makes the
    // next draw write the material's 1.0 over it.
    Canvaso::useMaterial("probe_mat");
    Canvaso::drawModel("quad");
    EXPECT_FLOAT_EQ(uniformValue("probe", "p_gain"), 1.0f);
}

TEST_F(CanvasoTest, CameraUniformsReachOnlyTheFirstProgramAfterAChange) {
    // Two materials with different shaders, because uniform values belong to a program: what is
    // sent to one is not seen by the other.
    addMaterial("first", "shader probe\n");
    addMaterial("second", "shader probe_other\n");
    Canvaso::pushIdentity();
    Canvaso::perspective(60.0f, 1280.0f, 720.0f, 0.5f, 50.0f);
    Canvaso::lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0));

    Canvaso::useMaterial("first");
    Canvaso::drawModel("quad");
    Canvaso::useMaterial("second");
    Canvaso::drawModel("quad");
    EXPECT_FLOAT_EQ(uniformValue("probe", "scenecam.far"), 50.0f);
    EXPECT_FLOAT_EQ(uniformValue("probe", "scenecam.aspect"), 720.0f);
    // A uniform holds 0 after linking until it is written, so 0 shows that this program never
    // received the camera. The first draw had already cleared the dirty flag.
    EXPECT_FLOAT_EQ(uniformValue("probe_other", "scenecam.far"), 0.0f)
        << "the camera did not change in between";

    // The material "second" is still current, so the next draw carries the new far plane of 70 to
    // probe_other and clears the flag. The probe program, drawn after that, keeps its old 50.
    Canvaso::perspective(60.0f, 1280.0f, 720.0f, 0.5f, 70.0f);
    Canvaso::drawModel("quad");
    Canvaso::useMaterial("first");
    Canvaso::drawModel("quad");
    EXPECT_FLOAT_EQ(uniformValue("probe_other", "scenecam.far"), 70.0f);
    EXPECT_FLOAT_EQ(uniformValue("probe", "scenecam.far"), 50.0f);
}

TEST_F(CanvasoTest, FatalErrors) {
    // EXPECT_EXIT runs each case in a child process, so materials added or meshes cleared by one
    // case do not reach the next, and each starts from the fixture's state.
    struct FatalCase {
        std::function<void()> run;
        // Used as a regular expression on stderr, which is why literal parentheses are escaped and
        // the line number is a pattern.
        std::string message;
    };
    // Meets the two preconditions of a draw, so that a case using it gets as far as the check it
    // is about.
    auto withMaterialAndIdentity = [] {
        addMaterial("probe_mat", "shader probe\n");
        Canvaso::useMaterial("probe_mat");
        Canvaso::pushIdentity();
    };
    auto quad = [] { return assets::meshes.find("quad"); };
    const std::vector<FatalCase> cases = {
        {[] {
             // The stack is filled on purpose, leaving the absent material as the only broken
             // precondition; the next case reverses this.
             Canvaso::pushIdentity();
             Canvaso::drawModel("quad");
         },
         "Assertion failed: material, file Canvaso, line [0-9]+"},
        {[] {
             addMaterial("probe_mat", "shader probe\n");
             Canvaso::useMaterial("probe_mat");
             Canvaso::drawModel("quad");
         },
         "Assertion failed: !model->isEmpty\\(\\), file Canvaso"},
        {[] { Canvaso::translate(1, 0, 0); }, "Assertion failed: !model->isEmpty\\(\\), file Canvaso"},
        {[] { Canvaso::scale(glm::vec3(2.0f)); }, "Assertion failed: !model->isEmpty\\(\\), file Canvaso"},
        {[&] {
             withMaterialAndIdentity();
             Canvaso::drawMesh(quad(), 0, GL_TRIANGLES);
         },
         "Assertion failed: instance_count > 0, file Canvaso"},
        {[] { Canvaso::useMaterial("missing"); }, "Canvaso::useMaterial: material 'missing' is not loaded"},
        {[] {
             // Built by hand without parsing, so that the material itself is found and only the
             // lookup of its shader fails.
             auto orphan = std::make_unique<Material>();
             orphan->name = "orphan";
             orphan->shaderName = "gone";
             assets::materials.add(std::move(orphan), "orphan");
             Canvaso::useMaterial("orphan");
         },
         "Canvaso::useMaterial: shader 'gone' of material 'orphan' is not loaded"},
        {[&] {
             withMaterialAndIdentity();
             Canvaso::drawModel("nothing");
         },
         "Canvaso::drawModel: model 'nothing' is not loaded"},
        {[] {
             // The process ends inside loadedTexture, while the arguments are evaluated, so
             // drawOverlay is not entered. The second argument supplies the prefix of the message.
             Canvaso::drawOverlay(Canvaso::loadedTexture("ghost", "drawOverlays"), 0, 0, 1, 1, 1, "overlay");
         },
         "drawOverlays: texture 'ghost' is not loaded"},
        {[] {
             // A real 1 x 1 texture, so that the unknown shader name is the only thing wrong with
             // the call.
             Texture texture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
             Canvaso::drawOverlay(texture, 0, 0, 1, 1, 1, "nope");
         },
         "Canvaso::drawOverlay: shader 'nope' is not loaded"},
        {[] {
             // Removes the quad that init registered, which the full-screen draw looks up by name.
             assets::meshes.clear();
             Canvaso::drawFullscreenQuad();
         },
         "Canvaso::drawFullscreenQuad: model 'quad' is not loaded"},
    };
    for (const FatalCase& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), "ERROR: " + c.message) << c.message;
}

} // namespace

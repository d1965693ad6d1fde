// Frame composition: "effect" picks the scene by the clamping rule (values no int can hold pick the
// first scene), the scene starts on the cleared scene framebuffer with one identity on the stack and
// gets "t" and 1.0, and an empty scene still gives a black picture through the whole chain.
#include "demo/compose.h"
#include "render/matrix_stack.h"

#include "demo_test_support.h"

#include <cmath>
#include <limits>

namespace {

using demotest::DemoFrameTest;

// What a scene saw when it was called.
struct SceneCall {
    size_t index = 0;
    float t = 0.0f, one = 0.0f;
    size_t stackSize = 0;
    glm::mat4 top{0.0f};
    GLint drawFramebuffer = -1;
    GLint viewport[4] = {};
    bool depthTest = false, cullFace = false;
    GLint cullMode = 0;
    float clearedRed = -1.0f, clearedDepth = -1.0f;
    ParamMap* frameParams = nullptr;
    double row = -1.0;         // the time a scene's Frame carries
    Fbo* postTarget = nullptr; // the scratch target a scene's Frame names
    int width = 0, height = 0; // the picture size a scene's Frame carries
};

class ComposeTest : public DemoFrameTest {
protected:
    void SetUp() override {
        DemoFrameTest::SetUp();
        sceneTable.clear();
        for (size_t i = 0; i < 9; ++i)
            sceneTable.push_back(
                Scene{"scene" + std::to_string(i), [this, i](ParamMap& params, float t, float one) {
                          calls.push_back(observe(i, t, one, params));
                      }});
        params["overlay"] = -1.0f; // no card over the recorded scenes
    }

    static SceneCall observe(size_t index, float t, float one, ParamMap& params) {
        SceneCall call;
        call.index = index;
        call.t = t;
        call.one = one;
        call.stackSize = Canvaso::model->size();
        if (call.stackSize > 0) call.top = Canvaso::model->top();
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &call.drawFramebuffer);
        glGetIntegerv(GL_VIEWPORT, call.viewport);
        call.depthTest = glIsEnabled(GL_DEPTH_TEST);
        call.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_CULL_FACE_MODE, &call.cullMode);
        call.clearedRed = demotest::readFloatPixel(*demo::sceneFbo, 7, 5)[0];
        glReadPixels(7, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &call.clearedDepth);
        demo::sceneFbo->bind(GL_FRAMEBUFFER);
        call.frameParams = &params;
        const Frame frame = makeFrame(params, t, one);
        call.row = frame.time.row;
        call.postTarget = frame.targets.post;
        call.width = frame.width;
        call.height = frame.height;
        return call;
    }

    // State a previous frame or scene may have left behind.
    void leaveMessyState() {
        Canvaso::model->clear();
        Canvaso::pushIdentity();
        Canvaso::translate(1.0f, 2.0f, 3.0f);
        Canvaso::pushMatrix();
        Canvaso::pushMatrix();
        demo::sceneFbo->bind(GL_FRAMEBUFFER);
        const float red[4] = {0.7f, 0.0f, 0.0f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, red);
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(1, 2, 3, 4);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }

    std::vector<SceneCall> calls;
};

TEST_F(ComposeTest, EffectSelectsTheSceneByTruncatingAndClamping) {
    struct Case {
        float effect;
        size_t scene;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{2.9f, 2}, Case{-0.5f, 0}, Case{-3.0f, 0}, Case{100.0f, 8}, Case{3.0e9f, 0},
                          Case{nan, 0}, Case{0.0f, 0}, Case{8.0f, 8}, Case{7.99f, 7}, Case{-3.0e9f, 0}}) {
        SCOPED_TRACE("effect " + std::to_string(c.effect));
        calls.clear();
        params["effect"] = c.effect;
        composeFrame(params);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].index, c.scene);
    }
}

TEST_F(ComposeTest, AMissingEffectReadsZeroAndSelectsTheFirstScene) {
    params.erase("effect");
    composeFrame(params);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 0u);
    EXPECT_EQ(params.count("effect"), 1u);
    EXPECT_EQ(params.count("t"), 1u);
}

TEST_F(ComposeTest, SceneStartsOnTheClearedSceneTargetWithOneIdentity) {
    params["effect"] = 4.0f;
    params["t"] = 12.25f;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        calls.clear();
        leaveMessyState();
        composeFrame(params);
        ASSERT_EQ(calls.size(), 1u);
        const SceneCall& call = calls[0];
        EXPECT_EQ(call.stackSize, 1u);
        EXPECT_EQ(call.top, glm::mat4(1.0f));
        EXPECT_EQ(call.t, 12.25f);
        EXPECT_EQ(call.one, 1.0f);
        EXPECT_EQ(call.frameParams, &params);
        EXPECT_EQ(GLuint(call.drawFramebuffer), demo::sceneFbo->id);
        EXPECT_EQ(std::vector<GLint>(call.viewport, call.viewport + 4),
                  (std::vector<GLint>{0, 0, demo::sceneFbo->width, demo::sceneFbo->height}));
        EXPECT_TRUE(call.depthTest);
        EXPECT_TRUE(call.cullFace);
        EXPECT_EQ(call.cullMode, GL_BACK);
        EXPECT_EQ(call.clearedRed, 0.0f);
        EXPECT_EQ(call.clearedDepth, 1.0f);
    }
}

// The Frame a scene builds from its arguments carries the time composition was given, the demo's
// targets and the picture size; composing without a clock gives time zero.
TEST_F(ComposeTest, TheScenesFrameCarriesTheFrameTimeTargetsAndSize) {
    FrameTime time;
    time.seconds = 3.0;
    time.row = 51.2;
    composeFrame(params, time);
    composeFrame(params);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].row, 51.2);
    EXPECT_EQ(calls[1].row, 0.0);
    EXPECT_EQ(calls[0].postTarget, demo::postFbo);
    EXPECT_EQ(calls[0].width, demo::sceneFbo->width);
    EXPECT_EQ(calls[0].height, demo::sceneFbo->height);
}

// Every pass of the chain must leave black black: a scene that draws nothing gives a black window.
TEST_F(ComposeTest, EmptySceneGivesABlackPicture) {
    composeFrame(params);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    const int width = testgl::window().width(), height = testgl::window().height();
    std::vector<uint8_t> pixels = testgl::readPixels(0, 0, width, height);
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += pixels[i] > 1 || pixels[i + 1] > 1 || pixels[i + 2] > 1;
    EXPECT_EQ(lit, 0u);
}

} // namespace

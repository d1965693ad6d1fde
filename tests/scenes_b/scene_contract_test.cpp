// The scene contract written at the top of demo/scenes.h, checked for each of the nine scenes as the
// scene table calls them: what a scene must leave (the scene framebuffer bound for drawing with its
// full viewport, depth testing and back-face culling as composition set them, a non-empty stack, no
// GL error) and what it must not touch (the bloom, glow and encode framebuffers).
#include "demo/demo_state.h"
#include "demo/show_names.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "support/scene_fixture.h"

#include <epoxy/gl.h>
#include <string>
#include <vector>

namespace {

constexpr float kMarker = 0.25f;

// Every target a scene may not write, filled with a marker the test looks for afterwards.
std::vector<Fbo*> forbiddenTargets() {
    return {demo::bloomFbo1, demo::bloomFbo2, demo::glowFbo, demo::encodeFbo};
}

float firstRed(Fbo& fbo) {
    float pixel[4] = {-1, -1, -1, -1};
    fbo.bind(GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    return pixel[0];
}

class SceneContract : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Enough of everything that each scene draws all its parts: trees, chains, echoes, logos.
        const std::pair<const char*, float> values[] = {
            {"camx", 3},        {"camy", 4},          {"camz", 30},          {"t_height", 3},
            {"totalscale", 1},  {"tree_scale", 0.8f}, {"num_branch", 4},     {"spin", 0.5f},
            {"spin2", 0.3f},    {"p_beat", 1.3f},     {"p_time", 3.7f},      {"tun_rot", 0.2f},
            {"tun_gap", 2},     {"ovr_x", 0.03f},     {"ovr_y", 0.05f},      {"ovr_alpha", 0.8f},
            {"star_count", 50}, {"nebula_size", 2},   {"p_camshake", 0.05f}, {"p_jump", 1},
            {"moveup", 1},      {"feed_hue", 10},     {"p_progress", 1},     {"branch", 0.3f}};
        for (const auto& [name, value] : values) params[name] = value;
    }

    void markForbiddenTargets() {
        for (Fbo* fbo : forbiddenTargets()) {
            fbo->bind(GL_FRAMEBUFFER);
            glClearColor(kMarker, kMarker, kMarker, kMarker);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
};

TEST_F(SceneContract, EverySceneLeavesTheStateTheOverlaysAndPassesStartFrom) {
    ASSERT_EQ(sceneTable.size(), demo::kSceneCount);
    for (size_t index = 0; index < sceneTable.size(); ++index) {
        const Scene& scene = sceneTable[index];
        SCOPED_TRACE(scene.name);
        EXPECT_EQ(scene.name, demo::kSceneNames[index]);
        markForbiddenTargets();
        startFrame();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        scene.callback(params, params["t"], 1.0f);

        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLint drawFramebuffer = -1, drawBuffer = -1, viewport[4] = {}, cullMode = 0, frontFace = 0,
              depthFunc = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(GLuint(drawFramebuffer), demo::sceneFbo->id) << "the overlays draw into the bound target";
        EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4),
                  (std::vector<GLint>{0, 0, demo::sceneFbo->width, demo::sceneFbo->height}));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(depthFunc, GL_LESS);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(cullMode, GL_BACK);
        EXPECT_EQ(frontFace, GL_CCW);
        EXPECT_FALSE(Canvaso::model->isEmpty());
        for (Fbo* fbo : forbiddenTargets())
            EXPECT_EQ(firstRed(*fbo), kMarker) << "a scene wrote a post-chain target";
    }
}

} // namespace

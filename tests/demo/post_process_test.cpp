// Post-processing: the encode pass runs exactly while "p_jpeg" is not 0, the decode pass always gets
// the encode buffer, a bright scene glows through the half-size bloom and the quarter-size glow into
// the window, and the chain leaves the state the next frame starts from.
#include "demo/compose.h"
#include "demo/post_process.h"

#include "demo_test_support.h"

namespace {

using demotest::DemoFrameTest;
using demotest::readFloatPixel;

// A colour no pass writes: the encode pass writes alpha 1 everywhere.
const float kSentinel[4] = {0.25f, -3.0f, 42.0f, 0.5f};

class PostProcessTest : public DemoFrameTest {
protected:
    void clearSceneTo(float level) {
        demo::sceneFbo->bind(GL_FRAMEBUFFER);
        const float colour[4] = {level, level, level, 1.0f};
        glClearBufferfv(GL_COLOR, 0, colour);
        const float depth = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &depth);
    }

    void fillEncodeBufferWithSentinel() {
        demo::encodeFbo->bind(GL_FRAMEBUFFER);
        glClearBufferfv(GL_COLOR, 0, kSentinel);
    }
};

TEST_F(PostProcessTest, EncodePassRunsOnlyWhilePJpegIsNotZero) {
    struct Case {
        float pJpeg;
        bool encodes;
    };
    for (const Case& c : {Case{0.0f, false}, Case{-0.0f, false}, Case{-1.0f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE("p_jpeg " + std::to_string(c.pJpeg));
        params["p_jpeg"] = c.pJpeg;
        clearSceneTo(0.2f);
        fillEncodeBufferWithSentinel();
        postProcess(makeFrame(params, 0.0f, 1.0f));

        glActiveTexture(GL_TEXTURE0);
        GLint onUnit0 = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit0);
        EXPECT_EQ(GLuint(onUnit0), demo::encodeFbo->texture(0)->id)
            << "the decode pass always gets the buffer";
        for (auto [x, y] : {std::pair{0, 0}, std::pair{640, 360}, std::pair{1279, 719}}) {
            std::vector<float> pixel = readFloatPixel(*demo::encodeFbo, x, y);
            if (c.encodes) {
                EXPECT_EQ(pixel[3], 1.0f) << x << "," << y;
                EXPECT_NE(pixel[1], kSentinel[1]) << x << "," << y;
            } else {
                EXPECT_EQ(pixel, std::vector<float>(kSentinel, kSentinel + 4)) << x << "," << y;
            }
        }
    }
}

TEST_F(PostProcessTest, BrightSceneGlowsThroughTheBloomIntoTheWindow) {
    params["p_jpeg"] = 0.0f;
    clearSceneTo(0.0f);
    demo::sceneFbo->bind(GL_FRAMEBUFFER);
    glEnable(GL_SCISSOR_TEST);
    glScissor(600, 320, 80, 80); // a bright square around the centre
    const float bright[4] = {6.0f, 5.0f, 4.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, bright);
    glDisable(GL_SCISSOR_TEST);

    postProcess(makeFrame(params, 0.0f, 1.0f));

    // The glow reaches past the square in the half-size buffer; far corners stay dark.
    EXPECT_GT(readFloatPixel(*demo::bloomFbo2, 320, 180)[0], 0.5f);
    EXPECT_GT(readFloatPixel(*demo::bloomFbo2, 298, 180)[0], 0.0f);
    EXPECT_EQ(readFloatPixel(*demo::bloomFbo2, 10, 10)[0], 0.0f);
    // The quarter-size glow the combining pass adds: bright over the square, none far from it.
    EXPECT_GT(readFloatPixel(*demo::glowFbo, 160, 90)[0], 0.5f);
    EXPECT_EQ(readFloatPixel(*demo::glowFbo, 5, 5)[0], 0.0f);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint8_t> centre = testgl::readPixels(640, 360, 1, 1);
    std::vector<uint8_t> justOutside = testgl::readPixels(590, 360, 1, 1);
    std::vector<uint8_t> corner = testgl::readPixels(5, 5, 1, 1);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(justOutside[0], corner[0]) << "the glow spreads beyond the square";
    EXPECT_LE(corner[0], 1);
}

// At "p_jpeg" 0 the combining pass draws straight into the window; the pixels must be the ones the
// decode program shows from the post framebuffer, every one of them (the grain makes them all differ).
TEST_F(PostProcessTest, FinalPassAtPJpegZeroWritesWhatTheDecodeProgramWrites) {
    params["p_jpeg"] = 0.0f;
    params["p_time"] = 3.7f;
    // Bands from near black to past white, so the rounding is tried over the whole range.
    clearSceneTo(0.02f);
    glEnable(GL_SCISSOR_TEST);
    for (int band = 1; band < 8; ++band) {
        glScissor(band * 160, 0, 160, 720);
        const float level = 0.02f * float(1 << band);
        const float colour[4] = {level, level * 0.7f, level * 0.4f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, colour);
    }
    glDisable(GL_SCISSOR_TEST);
    postProcess(makeFrame(params, 0.0f, 1.0f));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint8_t> direct = testgl::readPixels(0, 0, 1280, 720);

    // The same frame through the post framebuffer, shown by the decode program at "p_jpeg" 0.
    params["p_jpeg"] = 1.0f;
    postProcess(makeFrame(params, 0.0f, 1.0f));
    params["p_jpeg"] = 0.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Shader& decode = *assets::shaders.find("jpgify_decode");
    decode.use();
    decode.applyParams(params);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, demo::encodeFbo->texture(0)->id);
    glUniform1i(decode.uniformLocation("buffer"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, demo::postFbo->texture(0)->id);
    glUniform1i(decode.uniformLocation("colorbuffer"), 1);
    Canvaso::drawFullscreenQuad();
    std::vector<uint8_t> decoded = testgl::readPixels(0, 0, 1280, 720);

    ASSERT_EQ(direct.size(), decoded.size());
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i) differing += direct[i] != decoded[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(direct[0], 255) << "the combined picture reached the window";
}

TEST_F(PostProcessTest, LeavesTheWindowBoundWithDepthTestingOnAndBlendingOff) {
    params["p_jpeg"] = -1.0f;
    clearSceneTo(0.1f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glViewport(3, 4, 5, 6);
    postProcess(makeFrame(params, 0.0f, 1.0f));

    GLint framebuffer = -1, program = 0, activeUnit = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 1280, 720}));
    EXPECT_EQ(GLuint(program), assets::shaders.find("jpgify_decode")->program->id);
    EXPECT_EQ(activeUnit, GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    // The same state when the final pass only copies.
    params["p_jpeg"] = 0.0f;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    postProcess(makeFrame(params, 0.0f, 1.0f));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLint readFramebuffer = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(readFramebuffer, 0);
    EXPECT_EQ(GLuint(program), assets::shaders.find("jpgify_decode")->program->id);
    EXPECT_EQ(activeUnit, GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

} // namespace

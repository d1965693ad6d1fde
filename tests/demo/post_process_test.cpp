// Post-processing: the encode pass runs exactly while "p_jpeg" is not 0, the decode pass always gets
// the encode buffer, a bright scene glows through the half-size bloom and the quarter-size glow into
// the window, and the chain leaves the state the next frame starts from.
#include "demo/compose.h"
#include "demo/post_process.h"

#include "demo_test_support.h"

#include <algorithm>

namespace {

using demotest::DemoFrameTest;
using demotest::readFloatPixel;

// A colour no pass writes: the encode pass writes alpha 1 everywhere.
const float kSentinel[4] = {0.25f, -3.0f, 42.0f, 0.5f};

const Texture& colourOf(Fbo* fbo) {
    return *fbo->texture(0);
}

// Level `level` of a colour texture, RGB floats, rows from the bottom.
std::vector<float> readLevel(const Texture& texture, int level) {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> texels(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_FLOAT, texels.data());
    return texels;
}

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

    // The glow reaches past the square in the blurred buffer's level 1; far corners stay dark.
    std::vector<float> blurred = readLevel(colourOf(demo::bloomFbo2), 1);
    const int blurredWidth = demo::bloomFbo2->width / 2;
    EXPECT_GT(blurred[size_t(90 * blurredWidth + 160) * 3], 0.5f);
    EXPECT_GT(blurred[size_t(90 * blurredWidth + 149) * 3], 0.0f);
    EXPECT_EQ(blurred[size_t(5 * blurredWidth + 5) * 3], 0.0f);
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

// The vertical pass draws level 1 of the blurred buffer straight away. Whatever the horizontal pass
// left, each level-1 texel must be what the vertical five-row Gaussian (0.385, 0.2448, 0.0627 over
// rows -2..2, edges clamped) of the half-size buffer, averaged over two columns and two rows, gives:
// the level that the full-size vertical pass and the mip chain used to make. The picture has thin
// bright lines both ways, a square and a ramp, so every tap weight shows.
TEST_F(PostProcessTest, VerticalBlurDrawsTheAverageOfTheHalfSizeBlurIntoLevelOne) {
    params["p_jpeg"] = 0.0f;
    clearSceneTo(0.0f);
    demo::sceneFbo->bind(GL_FRAMEBUFFER);
    glEnable(GL_SCISSOR_TEST);
    const struct {
        int x, y, width, height;
        float level;
    } marks[] = {{0, 301, 1280, 1, 9.0f},  {0, 450, 1280, 2, 3.0f},   {417, 0, 1, 720, 7.0f},
                 {600, 320, 80, 80, 5.0f}, {900, 100, 300, 40, 1.5f}, {0, 0, 1280, 1, 4.0f}};
    for (const auto& mark : marks) {
        glScissor(mark.x, mark.y, mark.width, mark.height);
        const float colour[4] = {mark.level, mark.level * 0.5f, mark.level * 0.25f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, colour);
    }
    glDisable(GL_SCISSOR_TEST);

    postProcess(makeFrame(params, 0.0f, 1.0f));

    const int width = demo::bloomFbo1->width, height = demo::bloomFbo1->height;
    const std::vector<float> half = readLevel(colourOf(demo::bloomFbo1), 0);
    const std::vector<float> levelOne = readLevel(colourOf(demo::bloomFbo2), 1);
    ASSERT_EQ(levelOne.size(), size_t(width / 2) * size_t(height / 2) * 3);
    const float rowWeights[5] = {0.0627f, 0.2448f, 0.385f, 0.2448f, 0.0627f};
    auto blurredAt = [&](int x, int y, int channel) {
        float sum = 0.0f;
        for (int k = -2; k <= 2; ++k) {
            const int row = std::clamp(y + k, 0, height - 1);
            sum += rowWeights[k + 2] * half[(size_t(row) * size_t(width) + size_t(x)) * 3 + size_t(channel)];
        }
        return sum;
    };
    int checked = 0, lit = 0;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                const float expected =
                    0.25f * (blurredAt(2 * x, 2 * y, channel) + blurredAt(2 * x + 1, 2 * y, channel) +
                             blurredAt(2 * x, 2 * y + 1, channel) + blurredAt(2 * x + 1, 2 * y + 1, channel));
                const float got = levelOne[(size_t(y) * size_t(width / 2) + size_t(x)) * 3 + size_t(channel)];
                // The buffer keeps 5 or 6 bits of mantissa, so one rounding of the result is allowed.
                ASSERT_NEAR(got, expected, 0.035f * expected + 1e-4f)
                    << x << "," << y << " channel " << channel;
                ++checked;
                if (expected > 0.01f) ++lit;
            }
    EXPECT_GT(lit, checked / 20) << "the marks must reach the blurred buffer";
}

} // namespace

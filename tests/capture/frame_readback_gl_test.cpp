// What capture reads back from the GPU: the window's picture top row first, and the scan for
// non-finite values in a float target like the scene framebuffer (R11F_G11F_B10F).
#include "demo/frame_readback.h"
#include "render/readback.h"
#include "render/fbo.h"
#include "support/gl_window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <limits>

TEST(FrameReadback, PictureComesTopRowFirstAsRgb) {
    Window& window = testgl::window();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.width(), window.height());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST); // the top row red: GL counts rows from the bottom
    glScissor(0, window.height() - 1, window.width(), 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    std::vector<uint8_t> rgb;
    Canvaso::readWindowPixels(window.width(), window.height(), rgb);
    ASSERT_EQ(rgb.size(), size_t(window.width()) * size_t(window.height()) * 3);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 0);
    const size_t second = size_t(window.width()) * 3;
    EXPECT_EQ(rgb[second], 0);
    EXPECT_EQ(rgb[second + 2], 255);
}

TEST(FrameReadback, NonFiniteTexelsOfAFloatTargetAreCounted) {
    testgl::window();
    Fbo fbo(8, 4,
            {{GL_R11F_G11F_B10F, GL_RGBA, GL_UNSIGNED_INT, 8, 4, false},
             {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 8, 4, false}});
    const float finite[4] = {0.5f, 60000.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, finite);
    EXPECT_EQ(Canvaso::countNonFiniteTexels(fbo), 0);

    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 1);
    const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, nan);
    glScissor(5, 3, 1, 1);
    const float inf[4] = {0.0f, 0.0f, std::numeric_limits<float>::infinity(), 1.0f};
    glClearBufferfv(GL_COLOR, 0, inf);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(Canvaso::countNonFiniteTexels(fbo), 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

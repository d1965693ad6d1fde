// What capture reads back from the GPU: the window's picture top row first, and the scan for
// non-finite values in a float target like the scene framebuffer (R11F_G11F_B10F).
#include "demo/frame_readback.h"
#include "render/canvaso.h"
#include "render/readback.h"
#include "render/fbo.h"
#include "support/gl_window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// The window is cleared blue and then only its top row red, with the scissor box limiting the
// second clear. A picture returned bottom row first would begin with blue, and one with red and
// blue swapped would fail on the same bytes.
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
    // Rows are packed at three bytes a pixel without padding, whatever the width, so the second
    // row starts at width * 3.
    ASSERT_EQ(rgb.size(), size_t(window.width()) * size_t(window.height()) * 3);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 0);
    const size_t second = size_t(window.width()) * 3;
    EXPECT_EQ(rgb[second], 0);
    EXPECT_EQ(rgb[second + 2], 255);
}

TEST(FrameReadback, NonFiniteTexelsOfAFloatTargetAreCounted) {
    testgl::window();
    // Nothing binds the framebuffer between here and the clears, so the test relies on the
    // constructor leaving it bound for drawing.
    Fbo fbo(8, 4,
            {{GL_R11F_G11F_B10F, GL_RGBA, GL_UNSIGNED_INT, 8, 4, false},
             {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 8, 4, false}});
    // 60000 is close to the largest value the 11-bit float can hold but still finite, so a merely
    // very bright texel must not be counted.
    const float finite[4] = {0.5f, 60000.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, finite);
    EXPECT_EQ(Canvaso::countNonFiniteTexels(fbo), 0);

    glEnable(GL_SCISSOR_TEST);
    // Two texels get a NaN in red and one gets an infinity in blue, which makes 3. The count is of
    // texels, and a scan that looked at one channel only would miss some of them.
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

// A pass may draw a smaller level of a mipmapped target straight away: its texels count too.
TEST(FrameReadback, NonFiniteTexelsOfASmallerLevelAreCounted) {
    testgl::window();
    Fbo fbo(16, 8, {{GL_R11F_G11F_B10F, GL_RGBA, GL_UNSIGNED_INT, 16, 8, true}});
    const float finite[4] = {0.5f, 2.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, finite);
    // Fills the smaller levels from the finite level 0, so the count of zero below holds for them
    // too before one is spoiled.
    Canvaso::generateMipmaps(*fbo.texture(0));
    EXPECT_EQ(Canvaso::countNonFiniteTexels(fbo), 0);

    // Level 1 of a 16x8 texture is 8x4, and the viewport has to follow it. The clear further down
    // then lands in that level.
    Canvaso::beginPassIntoLevel(fbo, 1);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(viewport[3], 4);
    glEnable(GL_SCISSOR_TEST);
    // This is the last texel of the 8x4 level. Level 0 stays finite, so a scan of that level alone
    // would return 0 instead of 1.
    glScissor(7, 3, 1, 1);
    const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, nan);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(Canvaso::countNonFiniteTexels(fbo), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The rectangle includes its low corner and excludes its high one, so the single texel at 7,3
// gives 7,3 to 8,4. For the two marks, x runs from 1 to 5 + 1 = 6 and y from 0 to 2 + 1 = 3.
TEST(FrameReadback, CoveredTexelsBoundEveryTexelWithAlpha) {
    testgl::window();
    struct Case {
        const char* name;
        std::vector<std::vector<int>> marks; // x, y, w, h of texels with alpha
        Canvaso::TexelRect expected;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"one texel in a corner", {{7, 3, 1, 1}}, {7, 3, 8, 4}},
        {"two apart", {{1, 2, 2, 1}, {5, 0, 1, 1}}, {1, 0, 6, 3}},
        {"all", {{0, 0, 8, 4}}, {0, 0, 8, 4}},
    };
    // The smallest alpha each format keeps above 0.
    const std::pair<GLenum, float> formats[] = {{GL_RGB10_A2, 0.34f}, {GL_RGBA8, 1.0f / 255.0f}};
    GLuint elsewhere = 0; // what the caller had bound, which the read must leave bound
    glGenTextures(1, &elsewhere);
    // Two bits of alpha have steps of a third, so 0.34 is stored as 1 of 3, and 1/255 as 1 of 255.
    // A threshold above the lowest step would miss these texels.
    for (const auto& [format, faintest] : formats) {
        Fbo fbo(8, 4, {{format, GL_RGBA, GL_UNSIGNED_BYTE, 8, 4, false}});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == GL_RGBA8 ? ", 8-bit" : ", 2-bit alpha"));
            const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f}; // bright but transparent: not covered
            glClearBufferfv(GL_COLOR, 0, clear);
            glEnable(GL_SCISSOR_TEST);
            for (const std::vector<int>& m : c.marks) {
                glScissor(m[0], m[1], m[2], m[3]);
                // Black with a trace of alpha is the reverse of the bright transparent background,
                // so only a test on alpha finds the right texels.
                const float faint[4] = {0.0f, 0.0f, 0.0f, faintest};
                glClearBufferfv(GL_COLOR, 0, faint);
            }
            // The scissor has to be off again before the next case, whose first clear must wipe
            // the marks of this one from the whole texture.
            glDisable(GL_SCISSOR_TEST);
            glBindTexture(GL_TEXTURE_2D, elsewhere);
            const Canvaso::TexelRect rect = Canvaso::coveredTexels(*fbo.texture(0));
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(GLuint(bound), elsewhere);
            EXPECT_EQ(std::vector<int>({rect.x0, rect.y0, rect.x1, rect.y1}),
                      std::vector<int>({c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1}));
            EXPECT_EQ(rect.empty(), c.marks.empty());
            // The texture's size is reported even when nothing is covered and the rectangle is
            // empty.
            EXPECT_EQ(std::vector<int>({rect.textureWidth, rect.textureHeight}), std::vector<int>({8, 4}));
        }
    }
    glDeleteTextures(1, &elsewhere);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

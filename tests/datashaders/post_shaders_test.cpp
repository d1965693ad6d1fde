// What the post-processing and overlay shader files promise, drawn with the real programs on small
// targets: "p_jpeg" 0 copies the picture exactly and 1 crushes it into flat 8x8 blocks, the overlay
// cut keeps only the middle band, and the hue turn moves colours but not greys.
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "support/demo_world.h"
#include "support/gl_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

namespace {

// A multiple of 8, so the picture divides into 8x8 whole blocks with none cut off at the edge.
constexpr int kSize = 64;

// An empty vector allocates storage without filling it, so the contents are undefined until
// cleared. Data, when given, is four bytes a pixel; the float format is used only with an empty
// vector. The caller has to delete the texture, which is left bound.
GLuint makeTexture(GLenum internalFormat, const std::vector<uint8_t>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a filter without them is needed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GL_RGBA,
                 internalFormat == GL_RGBA32F ? GL_FLOAT : GL_UNSIGNED_BYTE,
                 rgba.empty() ? nullptr : rgba.data());
    return texture;
}

// Owns a texture and the framebuffer that draws into it. Construction leaves that framebuffer
// bound and the viewport set to its size, so when two targets are made in a row, the later one is
// bound.
struct Target {
    GLuint texture = 0, framebuffer = 0;
    explicit Target(GLenum internalFormat) : texture(makeTexture(internalFormat, {})) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
        glViewport(0, 0, kSize, kSize);
        // The new texture has undefined contents. Clearing it gives passes that leave pixels
        // untouched, or are skipped, a known zero to show.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    std::vector<uint8_t> read() {
        // Only the read binding is changed; the draw binding stays as the caller left it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        return testgl::readPixels(0, 0, kSize, kSize);
    }
};

// Fine detail over a gradient, reproducibly: +-24 of noise on every channel of every pixel.
std::vector<uint8_t> detailImage() {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    // A fixed seed makes the picture the same on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The gradient rises by 2 a column, from 60 to 186. The top five bits of the state give 0
        // to 31, so the noise adds between -24 and 69. The sum stays within 36 to 255 and cannot
        // wrap in the byte. Alpha is fixed at 255.
        int base = 60 + int(i / 4 % kSize) * 2;
        rgba[i] = (i % 4 == 3) ? 255 : uint8_t(base + int(state >> 27) * 3 - 24);
    }
    return rgba;
}

std::vector<uint8_t> flatImage(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kSize * kSize; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return rgba;
}

// Largest spread (max - min) of the red channel inside any 8x8 block.
int largestBlockSpread(const std::vector<uint8_t>& rgba) {
    // The spread is taken inside each block and not over the whole picture, so differences between
    // neighbouring blocks do not count and a picture of flat blocks gives 0.
    int largest = 0;
    for (int by = 0; by < kSize; by += 8)
        for (int bx = 0; bx < kSize; bx += 8) {
            // Start at the opposite ends of the range, so the first pixel of the block sets both.
            int lo = 255, hi = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    int v = rgba[size_t(y * kSize + x) * 4];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            largest = std::max(largest, hi - lo);
        }
    return largest;
}

// The programs are added once under their plain names, and the tests fetch them by those names.
// Only these five files are needed, so the rest of the shader folder is not loaded.
class PostShaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        for (const char* name : {"jpgify_encode", "jpgify_decode", "overlay", "overlay_uncut", "overlay_hue"})
            assets::shaders.add(std::make_unique<Shader>(std::string("shaders/") + name + ".glsl"), name);
    }
    static void TearDownTestSuite() { demoworld::end(); }

    // Makes the program current, which has to happen before any uniform is set, since glUniform
    // calls act on the current program.
    static Shader& use(const char* name) {
        Shader* shader = assets::shaders.find(name);
        EXPECT_TRUE(shader && shader->program) << name;
        shader->use();
        return *shader;
    }

    // The shader must already be in use, as the sampler's unit is written to the current program.
    // Each texture of a pass needs a unit of its own, or the second would replace the first.
    static void bindSampler(Shader& shader, const char* sampler, int unit, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(shader.uniformLocation(sampler), unit);
    }

    // The chain's last two passes on `picture`: encode (skipped at 0, as the chain skips it), decode.
    static std::vector<uint8_t> jpegRoundTrip(GLuint picture, float jpeg) {
        // The float target keeps values outside 0 to 1, which an 8-bit one would clamp. The window
        // target is made last and is therefore the bound one, so the encode pass has to bind its
        // own first.
        Target encoded(GL_RGBA32F), window(GL_RGBA8);
        if (jpeg != 0.0f) {
            glBindFramebuffer(GL_FRAMEBUFFER, encoded.framebuffer);
            Shader& encode = use("jpgify_encode");
            bindSampler(encode, "buffer", 0, picture);
            Canvaso::drawFullscreenQuad();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, window.framebuffer);
        Shader& decode = use("jpgify_decode");
        // Decode gets both the encoded texture and the untouched picture. At 0 the encoded one
        // holds only the cleared zeros, so an exact copy can come only from the picture.
        decode.setUniform("p_jpeg", jpeg);
        bindSampler(decode, "buffer", 0, encoded.texture);
        bindSampler(decode, "colorbuffer", 1, picture);
        Canvaso::drawFullscreenQuad();
        // The pixels are read before the two targets are destroyed at the end of the function.
        return window.read();
    }

    // A full-frame overlay of `card` with the named program over a black target.
    static std::vector<uint8_t> drawOverlay(const char* program, GLuint card, const char* knob, float value) {
        Target target(GL_RGBA8);
        Shader& shader = use(program);
        // The knob is set before the alpha, so passing "overlayAlpha" as the knob has no effect of
        // its own: the next line sets it to 1 in any case. The uncut program is called that way
        // because it has no cut to set.
        shader.setUniform(knob, value);
        shader.setUniform("overlayAlpha", 1.0f);
        // With the identity the quad keeps its full-frame size, so rows of the result match rows
        // of the card.
        glm::mat4 identity(1.0f);
        glUniformMatrix4fv(shader.uniformLocation("overlayTransform"), 1, GL_FALSE, glm::value_ptr(identity));
        bindSampler(shader, "tex", 0, card);
        Canvaso::drawFullscreenQuad();
        return target.read();
    }
};

TEST_F(PostShaders, JpegZeroCopiesExactlyAndOneCrushesIntoFlatBlocks) {
    std::vector<uint8_t> detail = detailImage();
    GLuint picture = makeTexture(GL_RGBA8, detail);

    // The copy must be exact, without a tolerance. Red, green and blue are compared and alpha is
    // not.
    std::vector<uint8_t> clean = jpegRoundTrip(picture, 0.0f);
    for (size_t i = 0; i < clean.size(); i += 4)
        ASSERT_TRUE(std::equal(&clean[i], &clean[i + 3], &detail[i])) << "pixel " << i / 4;

    // At the lowest quality only each block's mean survives: the detail is gone, the blocks flat.
    ASSERT_GT(largestBlockSpread(detail), 40);
    // The sign must not matter: -1 has to crush the picture as fully as 1 does. The spread falls
    // from above 40 to at most 3, which leaves room for rounding only.
    for (float jpeg : {1.0f, -1.0f}) {
        std::vector<uint8_t> crushed = jpegRoundTrip(picture, jpeg);
        EXPECT_LE(largestBlockSpread(crushed), 3) << "p_jpeg " << jpeg;
        EXPECT_NE(crushed, detail);
    }
    glDeleteTextures(1, &picture);

    // A flat mid grey is all DC and survives even the coarsest quantisation.
    GLuint grey = makeTexture(GL_RGBA8, flatImage(128, 128, 128));
    // Checked at a middle strength, where the picture does go through the encode pass. The
    // tolerance of 2 allows for rounding.
    std::vector<uint8_t> decoded = jpegRoundTrip(grey, 0.5f);
    for (size_t i = 0; i < decoded.size(); i += 4) ASSERT_NEAR(decoded[i], 128, 2) << "pixel " << i / 4;
    glDeleteTextures(1, &grey);
}

// A cut of c keeps the middle 1 - c of the height. With 0 even rows 1 and 62 near the edges are
// shown, and with 1 the middle row is gone too.
TEST_F(PostShaders, OverlayCutShowsOnlyTheMiddleBand) {
    GLuint white = makeTexture(GL_RGBA8, flatImage(255, 255, 255));
    struct Case {
        float cut;
        int row;
        bool shown;
    };
    // 0.5 keeps the middle half: rows 16..47 of 64.
    const Case cases[] = {{0.0f, 1, true},   {0.0f, 62, true}, {0.5f, 4, false},
                          {0.5f, 59, false}, {0.5f, 32, true}, {1.0f, 32, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = drawOverlay("overlay", white, "p_ovr_y_cut_size", c.cut);
        // Looks at the green channel of column 20. The card is white and the target black, so a
        // pixel is either 255 or 0 and nothing between is accepted.
        EXPECT_EQ(pixels[size_t(c.row * kSize + 20) * 4 + 1], c.shown ? 255 : 0)
            << "cut " << c.cut << " row " << c.row;
    }
    glDeleteTextures(1, &white);
}

// Uses the detailed picture because a flat one would hide a shift or a change in filtering. The
// two results must agree in each byte, alpha included.
TEST_F(PostShaders, UncutOverlayGivesThePixelsOfTheOverlayWithoutACut) {
    GLuint picture = makeTexture(GL_RGBA8, detailImage());
    std::vector<uint8_t> uncut = drawOverlay("overlay_uncut", picture, "overlayAlpha", 1.0f);
    EXPECT_EQ(uncut, drawOverlay("overlay", picture, "p_ovr_y_cut_size", 0.0f));
    EXPECT_NE(uncut, drawOverlay("overlay", picture, "p_ovr_y_cut_size", 0.3f)); // the comparison can fail
    glDeleteTextures(1, &picture);
}

TEST_F(PostShaders, HueTurnMovesColoursButNotGreys) {
    GLuint red = makeTexture(GL_RGBA8, flatImage(255, 0, 0));
    GLuint grey = makeTexture(GL_RGBA8, flatImage(100, 100, 100));
    // One pixel from the middle is enough, since the cards are a single flat colour.
    const size_t centre = size_t(32 * kSize + 32) * 4;
    std::vector<uint8_t> same = drawOverlay("overlay_hue", red, "overlayHue", 0.0f);
    // No turn at all has to return the colour exactly, so the tolerance is only for real turns.
    EXPECT_EQ(std::vector<uint8_t>(&same[centre], &same[centre + 3]), (std::vector<uint8_t>{255, 0, 0}));
    // A third of a full turn carries pure red to pure green.
    std::vector<uint8_t> third = drawOverlay("overlay_hue", red, "overlayHue", 1.0f / 3.0f);
    EXPECT_NEAR(third[centre + 0], 0, 2);
    EXPECT_NEAR(third[centre + 1], 255, 2);
    EXPECT_NEAR(third[centre + 2], 0, 2);
    // Grey has no hue to turn, so even an angle that is no simple fraction must leave its channels
    // within 1 of 100.
    std::vector<uint8_t> greyTurned = drawOverlay("overlay_hue", grey, "overlayHue", 0.37f);
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(greyTurned[centre + channel], 100, 1);
    glDeleteTextures(1, &red);
    glDeleteTextures(1, &grey);
}

} // namespace

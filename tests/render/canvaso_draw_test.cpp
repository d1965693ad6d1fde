// What the renderer's draws put on a 64 x 64 target: the full-screen quads cover it, instanced draws
// repeat exactly the single draw's primitives, an overlay lands where its position and scale say and
// blends as asked, and both screen-space draws leave depth testing on and blending off.
#include "assets/mesh.h"
#include "assets/texture.h"
#include "render/matrix_stack.h"
#include "render/readback.h"

#include "canvaso_test_support.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using rendertest::CanvasoTest;
using rendertest::kTargetSize;

// Every value the caller could have left behind that a screen-space draw must override.
void setHostileState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(0.0); // a depth-tested draw would fail everywhere
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
}

void expectStateLeftBehind() {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// A `size` x `size` texture of one opaque grey level, sampled without mipmaps.
std::unique_ptr<Texture> makeSolidTexture(uint8_t level, int size = 2) {
    auto texture = std::make_unique<Texture>(GL_RGBA8, size, size, GL_RGBA, GL_UNSIGNED_BYTE);
    std::vector<uint8_t> pixels(size_t(size * size) * 4, level);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// The full-screen quad in each way of mixing: over a black target a white program leaves the same
// pixels and the same state; that the opaque one never reads the target shows in the frame
// benchmark, not in pixels.
struct FullscreenQuadCase {
    const char* name;
    void (*draw)();
};
const FullscreenQuadCase kFullscreenQuads[] = {
    {"blended", [] { Canvaso::drawFullscreenQuad(); }},
    {"opaque", [] { Canvaso::drawFullscreenQuad(Canvaso::Blend::Off); }},
    {"additive", [] { Canvaso::drawFullscreenQuad(Canvaso::Blend::Additive); }}};

TEST_F(CanvasoTest, FullscreenQuadCoversTheViewportWhateverTheDepthState) {
    for (const FullscreenQuadCase& c : kFullscreenQuads) {
        SCOPED_TRACE(c.name);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        assets::shaders.find("passthrough")->use();
        setHostileState();
        c.draw();

        std::vector<uint8_t> pixels = testgl::readPixels(0, 0, kTargetSize, kTargetSize);
        size_t white = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) white += pixels[i] == 255 && pixels[i + 1] == 255;
        EXPECT_EQ(white, size_t(kTargetSize * kTargetSize));
        expectStateLeftBehind();
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

TEST_F(CanvasoTest, InstancedDrawsRepeatTheSingleDrawsElementRange) {
    addMaterial("probe_mat", "shader probe\n");
    Canvaso::useMaterial("probe_mat");
    Canvaso::pushIdentity();
    struct Case {
        const char* model;
        GLenum mode;
        int instances;
        GLuint primitives;
    };
    // The quad is indexed (6 indices over 4 vertices), the tetrahedron is not (12 vertices).
    const std::vector<Case> cases = {
        {"quad", GL_TRIANGLES, 1, 2}, {"quad", GL_TRIANGLES, 2, 4},  {"quad", GL_LINES, 1, 3},
        {"quad", GL_LINES, 3, 9},     {"tetra", GL_TRIANGLES, 1, 4}, {"tetra", GL_TRIANGLES, 2, 8},
        {"tetra", GL_LINES, 5, 30},
    };
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " x" + std::to_string(c.instances) + " mode " +
                     std::to_string(c.mode));
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        Canvaso::drawMesh(&Canvaso::loadedMesh(c.model, "test"), c.instances, c.mode);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint generated = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &generated);
        EXPECT_EQ(generated, c.primitives);
    }
    glDeleteQueries(1, &query);
    GLint vertexArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(vertexArray, 0) << "the instanced path unbinds the mesh's vertex array";
}

// (-0.5, 0.5) with scale 0.5 is the top-left quarter exactly; depth testing (which would reject every
// fragment here) is off for the draw, and the renderer's own state is not touched.
TEST_F(CanvasoTest, QuarterOverlayFillsExactlyTheTopLeftQuarter) {
    addMaterial("probe_mat", "shader probe\n");
    Canvaso::useMaterial("probe_mat");
    Canvaso::pushIdentity();
    Canvaso::materialDirty = false;
    std::unique_ptr<Texture> white = makeSolidTexture(255);
    std::vector<Canvaso::DrawRecord> records;
    Canvaso::setDrawRecorder([&records](const Canvaso::DrawRecord& record) { records.push_back(record); });

    setHostileState();
    Canvaso::drawOverlay(*white, -0.5f, 0.5f, 0.5f, 0.5f, 1.0f, "overlay");

    std::vector<uint8_t> pixels = testgl::readPixels(0, 0, kTargetSize, kTargetSize);
    int wrong = 0;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x) {
            const bool inTopLeft = x < kTargetSize / 2 && y >= kTargetSize / 2; // rows are bottom first
            const uint8_t red = pixels[size_t(y * kTargetSize + x) * 4];
            if (red != (inTopLeft ? 255 : 0)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    expectStateLeftBehind();

    EXPECT_EQ(Canvaso::material, assets::materials.find("probe_mat"));
    EXPECT_FALSE(Canvaso::materialDirty);
    EXPECT_EQ(Canvaso::model->size(), 1u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].model, "quad");
    EXPECT_EQ(records[0].material, "overlay");
    EXPECT_FLOAT_EQ(records[0].top[3][0], -0.5f);
    EXPECT_FLOAT_EQ(records[0].top[0][0], 0.5f);
}

TEST_F(CanvasoTest, OverlayBlendsOverOrAddsToTheTarget) {
    std::unique_ptr<Texture> white = makeSolidTexture(255);
    struct Case {
        const char* name;
        bool additive;
        int expected; // red over a background of 51 with alpha 0.5
    };
    const std::vector<Case> cases = {{"blended over", false, 153}, {"added", true, 178}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.additive)
            Canvaso::drawOverlay(*white, GL_ONE, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, "overlay");
        else
            Canvaso::drawOverlay(*white, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, "overlay");
        std::vector<uint8_t> pixel = testgl::readPixels(kTargetSize / 3, kTargetSize / 3, 1, 1);
        EXPECT_NEAR(pixel[0], c.expected, 2);
        expectStateLeftBehind();
    }
}

TEST_F(CanvasoTest, FullscreenQuadIsRecordedWithTheProgramInUse) {
    for (const FullscreenQuadCase& c : kFullscreenQuads) {
        SCOPED_TRACE(c.name);
        std::vector<Canvaso::DrawRecord> records;
        Canvaso::setDrawRecorder(
            [&records](const Canvaso::DrawRecord& record) { records.push_back(record); });
        assets::shaders.find("passthrough")->use();
        c.draw();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].model, "quad");
        EXPECT_EQ(records[0].material, "passthrough");
    }
}

} // namespace

namespace {

using rendertest::CanvasoTest;
using rendertest::kTargetSize;

// The scratch pass: the content lands in the scratch target only, with depth tested and written
// whatever came before; the lay-over then draws into the target, reading the scratch picture.
TEST_F(CanvasoTest, DrawThroughScratchDrawsThereThenLaysThePictureOverTheTarget) {
    auto scratch = std::make_unique<Fbo>(
        kTargetSize, kTargetSize,
        std::vector<FboTextureFormat>{
            {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kTargetSize, kTargetSize, false},
            {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, kTargetSize, kTargetSize, false}});
    target->bind(GL_FRAMEBUFFER);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    bool drew = false, laidOver = false;

    Canvaso::drawThroughScratch(
        *scratch, *target, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f),
        [&] {
            drew = true;
            GLint drawFramebuffer = 0;
            GLboolean depthWrites = GL_FALSE;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
            EXPECT_EQ(GLuint(drawFramebuffer), scratch->id);
            EXPECT_TRUE(depthWrites);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        },
        [&](const Texture& picture) {
            laidOver = true;
            GLint drawFramebuffer = 0, readFramebuffer = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            EXPECT_EQ(GLuint(drawFramebuffer), target->id);
            EXPECT_EQ(GLuint(readFramebuffer), scratch->id);
            EXPECT_EQ(picture.id, scratch->texture(0)->id);
            Canvaso::drawOverlay(picture, Canvaso::OverlayPlacement{}, "overlay");
        });

    EXPECT_TRUE(drew && laidOver);
    target->bind(GL_READ_FRAMEBUFFER);
    const std::vector<uint8_t> pixel = testgl::readPixels(kTargetSize / 2, kTargetSize / 2, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixel.begin(), pixel.begin() + 3), (std::vector<uint8_t>{0, 0, 255}))
        << "the scratch's clear colour, laid over the target";
}

TEST_F(CanvasoTest, BlendModesSetTheBlendSwitchAndFunction) {
    struct Case {
        Canvaso::Blend blend;
        bool enabled;
        GLint destination;
    };
    for (const Case& c : {Case{Canvaso::Blend::Additive, true, GL_ONE},
                          Case{Canvaso::Blend::AlphaOver, true, GL_ONE_MINUS_SRC_ALPHA},
                          Case{Canvaso::Blend::Off, false, GL_ONE_MINUS_SRC_ALPHA}}) {
        Canvaso::setBlend(c.blend);
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.enabled);
        if (c.enabled) {
            EXPECT_EQ(source, GL_SRC_ALPHA);
            EXPECT_EQ(destination, c.destination);
        }
    }
}

} // namespace

// A card drawn once per covered part, as the overlay layer draws it, blends the same pixels as the
// card drawn whole: parts that meet share no pixel, and no pixel left out reads a texel with alpha.
TEST_F(CanvasoTest, OverlayDrawnPartByPartLeavesThePixelsOfTheWholeOverlay) {
    constexpr int kSize = 96; // six cells of 16 texels a side
    Texture card(GL_RGBA8, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE);
    std::vector<uint8_t> texels(size_t(kSize * kSize) * 4, 0);
    struct Island {
        int x0, y0, x1, y1;
        uint8_t red, green, alpha;
    };
    // Two islands near the bottom, the left one across two rows of cells; one on the right edge,
    // which a repeating texture's filter carries to its left edge, in a part that meets the left
    // island's along an edge that falls between pixel centres; one across four cells.
    const Island islands[] = {{3, 12, 10, 18, 250, 40, 255},
                              {76, 12, 86, 16, 30, 200, 128},
                              {40, 58, 56, 70, 120, 120, 200},
                              {95, 40, 96, 44, 255, 255, 255}};
    for (const Island& island : islands)
        for (int y = island.y0; y < island.y1; ++y)
            for (int x = island.x0; x < island.x1; ++x) {
                uint8_t* texel = &texels[size_t(y * kSize + x) * 4];
                texel[0] = island.red;
                texel[1] = island.green;
                texel[2] = uint8_t(x * 2);
                texel[3] = island.alpha;
            }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // One level, as a card's linear copy: at every placement below a pixel reads the texel under its
    // centre and the next ones only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // The show's own card program, which fades by the texture's alpha as the parts rely on.
    fsys::dataRoot = MOK_SOURCE_DIR "/data/";
    loadShader("overlay");
    const std::vector<Canvaso::TexelRect>& parts = Canvaso::coveredImageParts(card);
    int64_t partTexels = 0;
    for (const Canvaso::TexelRect& part : parts)
        partTexels += int64_t(part.x1 - part.x0) * (part.y1 - part.y0);
    EXPECT_EQ(parts.size(), 5u);
    EXPECT_EQ(partTexels, 16 * 32 + 32 * 32 + 2 * 16 * 16 + 32 * 32);

    struct Case {
        const char* name;
        Canvaso::OverlayPlacement placement;
    };
    const auto placed = [](float x, float y, float scaleX, float scaleY, bool additive) {
        Canvaso::OverlayPlacement placement;
        placement.x = x;
        placement.y = y;
        placement.scaleX = scaleX;
        placement.scaleY = scaleY;
        placement.alpha = 0.8f;
        placement.additive = additive;
        return placement;
    };
    const Case cases[] = {{"whole frame, minified", placed(0.0f, 0.0f, 1.0f, 1.0f, false)},
                          {"off the pixel grid, smaller", placed(0.137f, -0.211f, 0.71f, 0.63f, false)},
                          {"magnified past the frame", placed(-0.3f, 0.1f, 1.7f, 1.3f, true)},
                          {"mirrored", placed(0.05f, 0.02f, -1.0f, 1.0f, false)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Canvaso::drawOverlay(card, c.placement, "overlay");
        const std::vector<uint8_t> whole = testgl::readPixels(0, 0, kTargetSize, kTargetSize);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const Canvaso::TexelRect& part : parts) {
            Canvaso::limitDrawingToOverlayPart(part, c.placement);
            Canvaso::drawOverlay(card, c.placement, "overlay");
        }
        Canvaso::drawEverywhere();
        EXPECT_EQ(testgl::readPixels(0, 0, kTargetSize, kTargetSize), whole);
    }
}

// The reads of `texture` by program "overlay_uncut" over a float target cleared to grey, at
// `placement`, as RGBA floats.
static std::vector<float> overlayPixels(Fbo& floatTarget, const Texture& texture,
                                        const Canvaso::OverlayPlacement& placement) {
    floatTarget.bind(GL_FRAMEBUFFER);
    floatTarget.setViewport();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Canvaso::drawOverlay(texture, placement, "overlay_uncut");
    std::vector<float> pixels(size_t(kTargetSize * kTargetSize) * 4);
    glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

// An sRGB card with mipmaps, as the texture map makes them: an overlay program that reads level 0
// lays its linear copy over the target as it lays the card (to 16-bit rounding), wrapping round the
// edges alike; making the copy leaves every binding and mode as it was; another card gets a copy of
// its own.
TEST_F(CanvasoTest, LinearCopyOfAnSrgbCardOverlaysAsTheCardDoesAndLeavesTheStateAsFound) {
    static constexpr int kWidth = 80, kHeight = 48;
    const auto makeCard = [](int salt) {
        auto card = std::make_unique<Texture>(GL_SRGB8_ALPHA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
        std::vector<uint8_t> texels(size_t(kWidth * kHeight) * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* texel = &texels[size_t(y * kWidth + x) * 4];
                texel[0] = uint8_t(x * 3 + salt);
                texel[1] = uint8_t((x * y + salt) % 256); // dark and bright neighbours side by side
                texel[2] = uint8_t(y * 5);
                texel[3] = uint8_t((x + y) % 7 == 0 ? 0 : 40 * ((x + salt) % 7));
            }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glGenerateMipmap(GL_TEXTURE_2D);
        return card;
    };
    const std::unique_ptr<Texture> first = makeCard(0), second = makeCard(101);
    fsys::dataRoot = MOK_SOURCE_DIR "/data/";
    loadShader("overlay_linear");
    loadShader("overlay_uncut");
    Fbo floatTarget(kTargetSize, kTargetSize,
                    {{GL_RGBA32F, GL_RGBA, GL_FLOAT, kTargetSize, kTargetSize, false}});

    // State a pass could have left: all of it must survive making a copy.
    target->bind(GL_FRAMEBUFFER);
    glViewport(3, 4, 20, 30);
    const Shader& probe = *assets::shaders.find("probe");
    probe.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, second->id);
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    const Texture& firstCopy = Canvaso::linearCopy(*first, "overlay_linear");
    GLint value = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(GLuint(value), target->id);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(GLuint(value), target->id);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 20, 30}));
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(GLuint(value), probe.program->id);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE3);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(GLuint(value), second->id);
    for (const GLenum mode : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST}) {
        EXPECT_TRUE(glIsEnabled(mode)) << mode;
        glDisable(mode);
    }
    EXPECT_EQ(&Canvaso::linearCopy(*first, "overlay_linear"), &firstCopy) << "kept, not made again";

    struct Case {
        const char* name;
        float x, y, scaleX, scaleY;
    };
    for (const Case& c :
         {Case{"whole frame, minified", 0.0f, 0.0f, 1.0f, 1.0f},
          Case{"magnified off the pixel grid", 0.137f, -0.211f, 1.9f, 2.3f},
          Case{"magnified from a corner, its edge texels reading across", 2.0f, 2.0f, 3.0f, 3.0f},
          Case{"mirrored", 0.05f, 0.02f, -1.0f, 1.0f}}) {
        SCOPED_TRACE(c.name);
        Canvaso::OverlayPlacement placement;
        placement.x = c.x;
        placement.y = c.y;
        placement.scaleX = c.scaleX;
        placement.scaleY = c.scaleY;
        placement.alpha = 0.9f;
        for (const Texture* card : {first.get(), second.get()}) {
            const std::vector<float> fromCard = overlayPixels(floatTarget, *card, placement);
            const Texture& copy = Canvaso::linearCopy(*card, "overlay_linear");
            const std::vector<float> fromCopy = overlayPixels(floatTarget, copy, placement);
            size_t differing = 0, changed = 0;
            for (size_t i = 0; i < fromCard.size(); ++i) {
                differing += std::fabs(fromCard[i] - fromCopy[i]) > 1e-4f;
                changed += std::fabs(fromCard[i] - (i % 4 == 3 ? 1.0f : 0.25f * float(i % 4 + 1))) > 0.01f;
            }
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(changed, fromCard.size() / 4) << "the card shows";
        }
    }
}

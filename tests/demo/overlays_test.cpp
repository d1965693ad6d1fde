// Overlays: "overlay" truncates to a card index (-0.5 still shows the first card, 11 and -1 show
// nothing), "ovr_additive" adds only at exactly 1, "ovr_alpha" fades and "ovr_x"/"ovr_y" slide the
// card. Each card is a solid colour of its own here, so the pixels tell which card was drawn.
#include "demo/compose.h"
#include "demo/overlays.h"
#include "demo/show_names.h"

#include "demo_test_support.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using demotest::DemoFrameTest;

constexpr int kTargetSize = 32;

// Card k is (20 + 20k, 255 - 20k, 7k) so no two cards share a red value.
std::vector<uint8_t> cardColour(size_t k) {
    return {uint8_t(20 + 20 * k), uint8_t(255 - 20 * k), uint8_t(7 * k), 255};
}

class OverlaysTest : public DemoFrameTest {
protected:
    void SetUp() override {
        DemoFrameTest::SetUp();
        for (size_t k = 0; k < demo::kOverlayCardCount; ++k) {
            auto card = std::make_unique<Texture>(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE);
            std::vector<uint8_t> pixels;
            for (int i = 0; i < 4; ++i) {
                std::vector<uint8_t> colour = cardColour(k);
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            assets::textures.add(std::move(card), demo::kOverlayCards[k]);
        }
        target = std::make_unique<Fbo>(kTargetSize, kTargetSize,
                                       std::vector<FboTextureFormat>{{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                      kTargetSize, kTargetSize, false}});
        params["ovr_alpha"] = 1.0f;
    }

    void TearDown() override {
        target.reset();
        for (const char* name : demo::kOverlayCards) assets::textures.assetsByName.erase(name);
        DemoFrameTest::TearDown();
    }

    // Clears the target to `grey`, draws the overlays and returns the target's pixels.
    std::vector<uint8_t> drawOnto(uint8_t grey) {
        target->bind(GL_FRAMEBUFFER);
        target->setViewport();
        glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        drawOverlays(makeFrame(params, 0.0f, 1.0f));
        return testgl::readPixels(0, 0, kTargetSize, kTargetSize);
    }

    static std::vector<uint8_t> pixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
        auto first = pixels.begin() + (y * kTargetSize + x) * 4;
        return {first, first + 3};
    }

    std::unique_ptr<Fbo> target;
};

// A card that is transparent but for a small mark and one half-transparent texel near its edge, read
// with filtering, magnified and (mipmapped) minified: drawn only over its covered part, it must leave
// the pixels a whole card leaves, cut (torn rows slide, edges glow) or not.
TEST_F(OverlaysTest, CardDrawnOverItsCoveredPartLeavesThePixelsOfTheWholeCard) {
    params["overlay"] = 2.0f;
    params["ovr_x"] = 0.13f;
    params["ovr_y"] = -0.03125f; // the cut band's edges (and their glow) then fall on pixel centres
    for (int size : {16, 64, 256}) {
        std::vector<uint8_t> texels(size_t(size * size) * 4, 0);
        const auto paint = [&](int x, int y, uint8_t alpha) {
            uint8_t* texel = &texels[size_t(y * size + x) * 4];
            texel[0] = 250, texel[1] = 120, texel[2] = 30, texel[3] = alpha;
        };
        const int mark = size * 11 / 16, markSize = std::max(size / 32, 1);
        for (int y = 7 * size / 16; y < 7 * size / 16 + markSize; ++y)
            for (int x = mark; x < mark + markSize; ++x) paint(x, y, 255);
        paint(size - 1, size / 2, 128);
        auto card = std::make_unique<Texture>(GL_RGBA8, size, size, GL_RGBA, GL_UNSIGNED_BYTE);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const Texture& marked = *card;
        assets::textures.assetsByName[demo::kOverlayCards[2]] = std::move(card);

        for (float cut : {0.0f, 0.5f}) {
            SCOPED_TRACE("card " + std::to_string(size) + ", p_ovr_y_cut_size " + std::to_string(cut));
            params["p_ovr_y_cut_size"] = cut;
            const std::vector<uint8_t> limited = drawOnto(40);
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the overlay leaves drawing unlimited";

            target->bind(GL_FRAMEBUFFER);
            glClear(GL_COLOR_BUFFER_BIT);
            Canvaso::applyProgram("overlay", params);
            Canvaso::OverlayPlacement placement;
            placement.x = params["ovr_x"];
            placement.y = params["ovr_y"];
            Canvaso::drawOverlay(marked, placement, "overlay");
            const std::vector<uint8_t> whole = testgl::readPixels(0, 0, kTargetSize, kTargetSize);

            size_t differing = 0, lit = 0;
            for (size_t i = 0; i < whole.size(); i += 4)
                for (size_t k = i; k < i + 3; ++k) {
                    differing += std::abs(int(limited[k]) - int(whole[k])) > 1;
                    lit += whole[k] > 41;
                }
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(lit, 0u);
        }
    }
}

TEST_F(OverlaysTest, OverlayValueChoosesTheCardOrNone) {
    struct Case {
        float overlay;
        int card; // -1: nothing drawn
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{-0.5f, 0}, Case{0.0f, 0}, Case{1.7f, 1}, Case{10.99f, 10}, Case{11.0f, -1},
                          Case{-1.0f, -1}, Case{-1.5f, -1}, Case{nan, -1}, Case{3.0e9f, -1}}) {
        SCOPED_TRACE("overlay " + std::to_string(c.overlay));
        params["overlay"] = c.overlay;
        std::vector<uint8_t> pixels = drawOnto(0);
        std::vector<uint8_t> expected = {0, 0, 0};
        if (c.card >= 0) {
            expected = cardColour(size_t(c.card));
            expected.resize(3);
        }
        EXPECT_EQ(pixelAt(pixels, 0, 0), expected);
        EXPECT_EQ(pixelAt(pixels, kTargetSize / 2, kTargetSize / 2), expected);
        EXPECT_EQ(pixelAt(pixels, kTargetSize - 1, kTargetSize - 1), expected);
    }
}

TEST_F(OverlaysTest, AddsOnlyWhenAdditiveIsExactlyOne) {
    params["overlay"] = 3.0f; // (80, 195, 21)
    params["ovr_alpha"] = 0.5f;
    struct Case {
        float additive;
        std::vector<uint8_t> expected;
    };
    // Over grey 100 at half alpha: blended 0.5 * card + 0.5 * 100, added 0.5 * card + 100.
    for (const Case& c : {Case{1.0f, {140, 198, 110}}, Case{0.999f, {90, 148, 60}}, Case{0.0f, {90, 148, 60}},
                          Case{2.0f, {90, 148, 60}}}) {
        SCOPED_TRACE("ovr_additive " + std::to_string(c.additive));
        params["ovr_additive"] = c.additive;
        std::vector<uint8_t> centre = pixelAt(drawOnto(100), kTargetSize / 2, kTargetSize / 2);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(centre[channel], c.expected[channel], 1);
    }
}

TEST_F(OverlaysTest, OffsetsSlideTheCardByHalfFramesPerUnit) {
    params["overlay"] = 0.0f;
    params["ovr_x"] = 1.0f;
    params["ovr_y"] = -1.0f;
    std::vector<uint8_t> pixels = drawOnto(0);
    std::vector<uint8_t> card = cardColour(0);
    card.resize(3);
    // Moved right and down by half the frame: only the bottom-right quarter is covered.
    EXPECT_EQ(pixelAt(pixels, kTargetSize * 3 / 4, kTargetSize / 4), card);
    for (auto [x, y] :
         {std::pair{kTargetSize / 4, kTargetSize / 4}, std::pair{kTargetSize * 3 / 4, kTargetSize * 3 / 4},
          std::pair{kTargetSize / 4, kTargetSize * 3 / 4}})
        EXPECT_EQ(pixelAt(pixels, x, y), (std::vector<uint8_t>{0, 0, 0})) << x << "," << y;
}

} // namespace

// The echo stamp draws each copy only where the picture has something, and, when told the picture is
// opaque where its depth was drawn, not under the full-size copy's opaque pixels: the target must end
// up as if every copy had been drawn whole, over a picture with a few small marks (one at an edge, one
// half transparent; left out where the picture must be opaque or empty), over a large opaque block
// and over an empty one.
#include "demo/echoes.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include "demo_test_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using demotest::DemoFrameTest;

class EchoesTest : public DemoFrameTest {
protected:
    void SetUp() override {
        DemoFrameTest::SetUp();
        params["tree_scale"] = 0.86f;
        params["ovr_x"] = 0.031f;
        params["ovr_y"] = -0.017f;
    }

    // The post framebuffer as the picture: transparent, with the given marks (x, y, w, h, alpha in
    // thirds). As in a drawn picture, depth is written where the picture is opaque and nowhere else.
    void paintPicture(const std::vector<std::vector<int>>& marks) {
        demo::postFbo->bind(GL_FRAMEBUFFER);
        const float clear[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, clear);
        const float far = 1.0f, near = 0.5f;
        glClearBufferfv(GL_DEPTH, 0, &far);
        glEnable(GL_SCISSOR_TEST);
        for (const std::vector<int>& m : marks) {
            glScissor(m[0], m[1], m[2], m[3]);
            const float colour[4] = {0.9f, 0.5f, 0.2f, float(m[4]) / 3.0f};
            glClearBufferfv(GL_COLOR, 0, colour);
            glClearBufferfv(GL_DEPTH, 0, m[4] == 3 ? &near : &far);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    enum class Stamp { Whole, Limited, HiddenUnderDepth };

    // Clears the scene framebuffer, lays the echoes over it (every copy whole, limited to the
    // picture's content, or also kept off the pixels where the picture's depth was drawn) and reads
    // it back.
    std::vector<float> stamp(Stamp how) {
        Canvaso::beginPass(*demo::sceneFbo);
        Canvaso::clear(glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
        if (how == Stamp::HiddenUnderDepth) Canvaso::copyDepth(*demo::postFbo, *demo::sceneFbo);
        Canvaso::beginPass(*demo::sceneFbo, *demo::postFbo);
        const Texture& picture = *demo::postFbo->texture(0);
        Canvaso::applyProgram("overlay", params);
        if (how != Stamp::Whole) {
            stampEchoes(params, picture, "overlay", {}, how == Stamp::HiddenUnderDepth);
        } else {
            for (int i = 20; i >= 0; --i) {
                Canvaso::OverlayPlacement copy;
                copy.x = float(i) * params["ovr_x"];
                copy.y = float(i) * params["ovr_y"];
                copy.scaleX = copy.scaleY = std::pow(params["tree_scale"], float(i));
                Canvaso::drawOverlay(picture, copy, "overlay");
            }
        }
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the stamp leaves drawing unlimited";
        demo::sceneFbo->bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return testgl::readFloatPixels(0, 0, demo::sceneFbo->width, demo::sceneFbo->height);
    }
};

TEST_F(EchoesTest, CopiesLimitedToThePictureContentLeaveTheSamePixels) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> marks;
    };
    const Case cases[] = {
        {"marks", {{700, 300, 9, 5, 3}, {1279, 100, 1, 40, 3}, {300, 650, 30, 3, 1}}},
        {"opaque block over its echoes", {{500, 250, 300, 200, 3}, {520, 270, 40, 30, 2}}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Stamp how : {Stamp::Limited, Stamp::HiddenUnderDepth}) {
            SCOPED_TRACE(how == Stamp::Limited ? "limited" : "hidden under depth");
            // A picture stamped by depth is opaque where its depth was drawn and empty elsewhere.
            std::vector<std::vector<int>> marks;
            for (const std::vector<int>& m : c.marks)
                if (how == Stamp::Limited || m[4] == 3) marks.push_back(m);
            paintPicture(marks);
            const std::vector<float> whole = stamp(Stamp::Whole);
            const std::vector<float> limited = stamp(how);
            ASSERT_EQ(limited.size(), whole.size());
            // Exact but for rounding: with part of a copy left out, the renderer starts interpolating
            // from another corner, which can move a colour by one step of the target's 6-bit mantissas.
            size_t differing = 0, echoed = 0;
            for (size_t i = 0; i < whole.size(); i += 4) {
                for (size_t k = i; k < i + 3; ++k)
                    differing +=
                        std::fabs(limited[k] - whole[k]) > std::max(limited[k], whole[k]) / 64.0f + 1e-6f;
                echoed += whole[i] > 0.15f;
            }
            EXPECT_EQ(differing, 0u);
            EXPECT_EQ(echoed > 0, !c.marks.empty());
        }
    }
}

} // namespace

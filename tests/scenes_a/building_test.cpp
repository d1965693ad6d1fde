// Scene "building_effu": fifty tower segments stacked by "tun_gap" and turned by "tun_rot", two
// nebula chains of two layers whatever the tracks say, and two ribbons under the frame's own matrix.
#include "scene_test_support.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

using scenetest::SceneTest;

TEST_F(SceneTest, BuildingDrawsTowerChainsAndRibbonsInOrder) {
    params["nebula_size"] = 7.0f;   // a track value the scene overrides
    params["p_neb_structs"] = 0.1f; // likewise
    sceneBuildingEffu(frame());
    EXPECT_EQ(drawRuns(), (std::vector<std::string>{"building/walls x50", "nebula/nebula3 x60",
                                                    "quad/nebula_mix x1", "ribbon/ribbon x2"}));
    EXPECT_EQ(params["nebula_size"], 2.0f);
    EXPECT_EQ(params["p_neb_structs"], 0.7f);
    EXPECT_FLOAT_EQ(params["neb_color_offset_ratio"], -0.07f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneTest, BuildingSegmentsStackByGapAndTurnByRotation) {
    params["spin"] = 0.9f;
    struct Case {
        float gap, rotation;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{2.0f, 0.15f}}) {
        SCOPED_TRACE("tun_gap " + std::to_string(c.gap));
        draws.clear();
        params["tun_gap"] = c.gap;
        params["tun_rot"] = c.rotation;
        sceneBuildingEffu(frame());
        const std::vector<scenetest::Draw> segments = drawsOf("building");
        ASSERT_EQ(segments.size(), 50u);
        for (size_t k = 0; k < segments.size(); ++k) {
            // Turns about y keep the height; the whole tower is turned by "spin" about its axis.
            EXPECT_NEAR(segments[k].top[3].y, -50.0f + float(k) * c.gap, 1e-3f) << k;
            const glm::vec3 xAxis = glm::vec3(segments[k].top[0]);
            const float turn = std::atan2(-xAxis.z, xAxis.x);
            EXPECT_NEAR(std::remainder(turn - 0.9f - float(k) * c.rotation, 2.0f * float(M_PI)), 0.0f, 1e-3f)
                << k;
        }
    }
}

TEST_F(SceneTest, BuildingRibbonsIgnoreSpinAndSitThirtyApart) {
    params["spin"] = 1.3f;
    sceneBuildingEffu(frame());
    const std::vector<scenetest::Draw> ribbons = drawsOf("ribbon");
    ASSERT_EQ(ribbons.size(), 2u);
    EXPECT_EQ(ribbons[0].top, glm::mat4(1.0f));
    EXPECT_EQ(ribbons[1].top, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 30.0f, 0.0f)));
}

} // namespace

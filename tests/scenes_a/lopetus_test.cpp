// Scene "lopetus": the draws in their order, the star field seeing a time of 0 while "p_time" comes
// back bit for bit, the third ribbon running with "p_time" - 1 (read back from its program at the
// draw), and the camera dollying out from the origin as time runs.
#include "scene_test_support.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using scenetest::SceneTest;

class LopetusTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        watchedUniform = "p_time";
        params["star_count"] = 100.0f;
        params["nebula_size"] = 2.0f; // the track value the first nebula sees
        params["totalscale"] = 1.0f;
        params["camz"] = 14.0f;
    }
};

TEST_F(LopetusTest, DrawsDonutStarsNebulaeChainAndRibbonsInOrder) {
    sceneLopetus(frame());
    EXPECT_EQ(drawRuns(), (std::vector<std::string>{"donut/gold2 x1", "/stars x1", "nebula/nebula4 x2",
                                                    "nebula/nebula x60", "nebula/nebula2 x45",
                                                    "quad/nebula_mix x1", "ribbon/ribbon_end x3"}));
    EXPECT_EQ(params["nebula_size"], 3.0f);
    EXPECT_EQ(params["p_neb_structs"], 0.2f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Canvaso::model->size(), 4u); // the frame's, A, B and E
}

TEST_F(LopetusTest, StarsSeeTimeZeroAndTheTimeComesBackExactly) {
    for (float time : {0.0f, 12.345678f, 1.0e-7f, 3.3333333e4f}) {
        SCOPED_TRACE("p_time " + std::to_string(time));
        draws.clear();
        params["p_time"] = time;
        sceneLopetus(frame());
        ASSERT_EQ(drawsOf("stars").size(), 1u);
        EXPECT_EQ(drawsOf("stars")[0].watched, 0.0f);
        const float restored = params["p_time"];
        EXPECT_EQ(std::memcmp(&restored, &time, sizeof time), 0);
    }
}

TEST_F(LopetusTest, ThirdRibbonRunsOneSecondBehind) {
    for (float time : {0.0f, 7.5f, 140.25f}) {
        SCOPED_TRACE("p_time " + std::to_string(time));
        draws.clear();
        params["p_time"] = time;
        sceneLopetus(frame());
        const std::vector<scenetest::Draw> ribbons = drawsOf("ribbon");
        ASSERT_EQ(ribbons.size(), 3u);
        EXPECT_EQ(ribbons[0].watched, time);
        EXPECT_EQ(ribbons[1].watched, time);
        EXPECT_EQ(ribbons[2].watched, time - 1.0f);
        // The first two share the chain's last matrix; the third is lifted and turned from it.
        EXPECT_EQ(ribbons[0].top, ribbons[1].top);
        glm::mat4 third = glm::translate(ribbons[0].top, glm::vec3(0.0f, 1.0f, 0.0f));
        third = glm::rotate(third, 0.5f, glm::vec3(0, 1, 0));
        third = glm::rotate(third, 0.1f, glm::vec3(1, 0, 0));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(ribbons[2].top[c][r], third[c][r], 1e-4f);
    }
}

TEST_F(LopetusTest, CameraDolliesOutFromTheOriginAndTotalScaleOnlyReachesTheChain) {
    params["camx"] = 2.0f;
    params["camy"] = 4.0f;
    params["camz"] = 8.0f;
    params["totalscale"] = 0.0f;
    params["p_time"] = 100.0f;
    sceneLopetus(frame());
    EXPECT_NEAR(Canvaso::sceneCamera->pos.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Canvaso::sceneCamera->pos.y, 2.0f, 1e-5f);
    EXPECT_NEAR(Canvaso::sceneCamera->pos.z, 4.0f, 1e-5f);
    for (const scenetest::Draw& draw : draws) {
        const bool collapsed = glm::mat3(draw.top) == glm::mat3(0.0f);
        const bool afterCamera = draw.material == "nebula2" || draw.material == "ribbon_end";
        EXPECT_EQ(collapsed, afterCamera) << draw.model << "/" << draw.material;
    }
}

} // namespace

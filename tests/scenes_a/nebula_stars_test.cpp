// The shared drawers: the nebula's layer count follows "nebula_size" compared as a float, each layer
// gets its colour offset at the "nebula" program's location, the chain strings fifteen clouds and
// leaves its ratio behind, and the star field draws one instanced quad (or the single-instance path,
// or nothing) while always leaving "stars" current and additive light on. Wild values stop at the
// caps (240 layers, 100000 stars); NaN and infinities draw nothing.
#include "scene_test_support.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using scenetest::SceneTest;

void expectAdditiveWithoutDepthWrites() {
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(depthWrites);
}

TEST_F(SceneTest, NebulaLayerCountFollowsNebulaSizeAsAFloat) {
    struct Case {
        float size;
        size_t layers;
    };
    for (const Case& c :
         {Case{2.5f, 3}, Case{1.0f, 1}, Case{0.01f, 1}, Case{3.0f, 3}, Case{0.0f, 0}, Case{-2.0f, 0},
          Case{60.0f, 60}, Case{1.0e30f, 240}, Case{INFINITY, 0}, Case{NAN, 0}}) {
        SCOPED_TRACE("nebula_size " + std::to_string(c.size));
        draws.clear();
        params["nebula_size"] = c.size;
        Canvaso::useMaterial("nebula2");
        drawNebula(params);
        EXPECT_EQ(drawsOf("nebula").size(), c.layers);
        expectAdditiveWithoutDepthWrites();
    }
}

TEST_F(SceneTest, NebulaLayersTakeTheirColourOffsetAndSpiralOut) {
    watchedUniform = "neb_color_offset";
    params["nebula_size"] = 3.0f;
    params["neb_color_offset_ratio"] = 0.25f;
    Canvaso::useMaterial("nebula");
    Canvaso::translate(1.0f, 0.0f, 0.0f);
    drawNebula(params);
    const std::vector<scenetest::Draw> layers = drawsOf("nebula");
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].watched, 0.0f);
    EXPECT_EQ(layers[1].watched, 0.25f);
    EXPECT_EQ(layers[2].watched, 0.5f);

    // Layer 0 has no turns: three steps of 0.65 and 2 up, under the scale of 3.
    EXPECT_NEAR(scenetest::translationOf(layers[0].top).x, 1.0f + 3.0f * 1.95f, 1e-4f);
    EXPECT_NEAR(scenetest::translationOf(layers[0].top).y, 3.0f * 3.95f, 1e-4f);
    EXPECT_NEAR(scenetest::translationOf(layers[0].top).z, 3.0f * 1.95f, 1e-4f);
    // Layer 1 starts where layer 0 ended and turns by k, k^2, k^3 radians for k = 1, 2, 3.
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    expected = glm::scale(expected, glm::vec3(3.0f));
    for (int i = 0; i <= 1; ++i)
        for (int k = 1; k <= 3; ++k) {
            expected = glm::translate(expected, glm::vec3(0.65f));
            expected = glm::rotate(expected, float(k * i * i), glm::vec3(1, 0, 0));
            expected = glm::rotate(expected, float(k * i), glm::vec3(0, 1, 0));
            expected = glm::rotate(expected, float(k * i * i * i), glm::vec3(0, 0, 1));
        }
    expected = glm::translate(expected, glm::vec3(0.0f, 2.0f, 0.0f));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(layers[1].top[c][r], expected[c][r], 1e-3f);
}

TEST_F(SceneTest, NebulaChainGivesEachCloudItsRatioAndLeavesTheLast) {
    watchedUniform = "neb_color_offset";
    params["nebula_size"] = 2.0f;
    params["neb_color_offset_ratio"] = 9.0f; // overwritten by the chain before its first cloud
    Canvaso::useMaterial("nebula3");
    drawNebulaChain(params);
    const std::vector<scenetest::Draw> layers = drawsOf("nebula");
    ASSERT_EQ(layers.size(), 30u);
    for (int cloud = 0; cloud < 15; ++cloud) {
        EXPECT_EQ(layers[size_t(2 * cloud)].watched, 0.0f) << cloud;
        EXPECT_FLOAT_EQ(layers[size_t(2 * cloud + 1)].watched, float(cloud) * -0.005f) << cloud;
    }
    EXPECT_FLOAT_EQ(params["neb_color_offset_ratio"], -0.07f);
}

TEST_F(SceneTest, StarCountPicksNoDrawTheSingleInstancePathOrOneInstancedDraw) {
    struct Case {
        float count;
        size_t draws;
        int instances;
    };
    for (const Case& c : {Case{1.9f, 1, 1}, Case{2.0f, 1, 2}, Case{5000.0f, 1, 5000}, Case{0.0f, 0, 0},
                          Case{0.9f, 0, 0}, Case{-4.0f, 0, 0}, Case{-3.0e9f, 0, 0}, Case{3.0e9f, 1, 100000},
                          Case{INFINITY, 0, 0}, Case{NAN, 0, 0}}) {
        SCOPED_TRACE("star_count " + std::to_string(c.count));
        draws.clear();
        Canvaso::useMaterial("nebula");
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        params["star_count"] = c.count;
        drawStars(params);
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(draws[0].model, ""); // the quad drawn by pointer, instanced by count
            EXPECT_EQ(draws[0].material, "stars");
            EXPECT_EQ(draws[0].instances, c.instances);
        }
        ASSERT_NE(Canvaso::material, nullptr);
        EXPECT_EQ(Canvaso::material->name, "stars");
        expectAdditiveWithoutDepthWrites();
    }
}

} // namespace

// The shared drawers: the nebula's layer count follows "nebula_size" compared as a float, each layer
// gets its colour offset at the "nebula" program's location, the chain strings fifteen clouds and
// leaves its ratio behind, and the star field draws one draw of star quads (instances of "quad" past
// 10000 stars, or nothing) while always leaving "stars" current and additive light on. Wild values
// stop at the caps (240 layers, 100000 stars); NaN and infinities draw nothing.
#include "scene_test_support.h"
#include "support/gl_window.h"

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
        EXPECT_FALSE(glIsEnabled(GL_CLIP_DISTANCE0)) << "the clip plane is the nebula's only";
    }
}

// The nebula program's clip plane cuts each layer where its fragments are discarded anyway: a cloud
// seen from close by, with the rims over much of the frame, comes out the same with or without it.
TEST_F(SceneTest, NebulaClipPlaneLeavesTheCloudAsItWas) {
    auto renderCloud = [&](bool clip) {
        beginSceneFrame();
        Canvaso::perspective(60.0f, float(demo::sceneFbo->width), float(demo::sceneFbo->height), 0.1f,
                             1000.0f);
        Canvaso::lookAt(glm::vec3(0.0f, 4.0f, 30.0f), glm::vec3(0.0f, 6.0f, 0.0f));
        params["nebula_size"] = 6.0f;
        params["neb_color_offset_ratio"] = 0.1f;
        params["p_neb_structs"] = 0.5f;
        Canvaso::useMaterial("nebula2");
        drawNebula(params); // its own plane switching
        if (!clip) {
            glDisable(GL_CLIP_DISTANCE0);
            beginSceneFrame();
            Canvaso::perspective(60.0f, float(demo::sceneFbo->width), float(demo::sceneFbo->height), 0.1f,
                                 1000.0f);
            Canvaso::lookAt(glm::vec3(0.0f, 4.0f, 30.0f), glm::vec3(0.0f, 6.0f, 0.0f));
            Canvaso::useMaterial("nebula2");
            Canvaso::scale(glm::vec3(3.0f));
            Canvaso::setCulling(false);   // the planes show from both sides
            for (int i = 0; i < 6; ++i) { // the drawer's layers, without the plane
                for (int k = 1; k <= 3; ++k) {
                    Canvaso::translate(0.65f, 0.65f, 0.65f);
                    Canvaso::rotate(float(k * i * i), 1.0f, 0.0f, 0.0f);
                    Canvaso::rotate(float(k * i), 0.0f, 1.0f, 0.0f);
                    Canvaso::rotate(float(k * i * i * i), 0.0f, 0.0f, 1.0f);
                }
                Canvaso::pushMatrix();
                const Shader& nebula = *assets::shaders.find("nebula");
                glUniform1f(nebula.uniformLocation("neb_color_offset"), float(i) * 0.1f);
                Canvaso::translate(0.0f, 2.0f, 0.0f);
                Canvaso::drawModel("nebula");
                Canvaso::popMatrix();
            }
            Canvaso::setCulling(true);
        }
        const int width = demo::sceneFbo->width, height = demo::sceneFbo->height;
        demo::sceneFbo->bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return testgl::readFloatPixels(0, 0, width, height, 3);
    };
    const std::vector<float> clipped = renderCloud(true);
    const std::vector<float> whole = renderCloud(false);
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        lit += whole[i] > 0.0f;
        differing += std::fabs(clipped[i] - whole[i]) > 1e-3f * (1.0f + whole[i]);
    }
    EXPECT_GT(lit, whole.size() / 20) << "the cloud covers a good part of the frame";
    EXPECT_EQ(differing, 0u);
}

// The column that splits the cloud below about in two.
int splitColumn(int width) {
    return width * 5 / 8;
}

// The scene's colour (red channel) after a cloud of layers over a grey picture whose part left of the
// split column lies at depth `leftDepth` (the rest at the far end), the layers drawn through the nebula
// target or, with `direct`, straight into the scene.
std::vector<float> sceneRedAfterCloud(const Frame& frame, float leftDepth, bool direct) {
    glDepthMask(GL_TRUE); // the drawer leaves depth writes off, which would keep the clears off depth
    beginSceneFrame();
    const int width = frame.targets.scene->width, height = frame.targets.scene->height;
    glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, splitColumn(width), height);
    glClearDepth(leftDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDisable(GL_SCISSOR_TEST);

    Canvaso::perspective(60.0f, float(width), float(height), 0.1f, 1000.0f);
    Canvaso::lookAt(glm::vec3(0.0f, 4.0f, 30.0f), glm::vec3(0.0f, 6.0f, 0.0f));
    frame.params["nebula_size"] = 6.0f;
    frame.params["neb_color_offset_ratio"] = 0.1f;
    Canvaso::useMaterial("nebula2");
    if (!direct) beginNebulaLayers(frame);
    drawNebula(frame.params);
    if (!direct) addNebulaLayers(frame);

    std::vector<float> pixels(size_t(width) * size_t(height) * 3);
    frame.targets.scene->bind(GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, pixels.data());
    std::vector<float> red(size_t(width) * size_t(height));
    for (size_t i = 0; i < red.size(); ++i) red[i] = pixels[3 * i];
    return red;
}

// Layers drawn in the smaller target land where they would have landed in the scene, adding about
// the same light (softened only by the smaller size), and stay hidden behind what was drawn before
// them; afterwards the scene is bound again with additive light on and depth writes off.
TEST_F(SceneTest, NebulaLayersThroughTheirTargetAddToTheSceneAndHideBehindIt) {
    const Frame through = frame();
    ASSERT_NE(through.targets.nebula, nullptr);
    const int width = through.targets.scene->width, height = through.targets.scene->height;
    const std::vector<float> direct = sceneRedAfterCloud(through, 1.0f, true);
    const std::vector<float> open = sceneRedAfterCloud(through, 1.0f, false);
    expectAdditiveWithoutDepthWrites();
    GLint drawing = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    EXPECT_EQ(GLuint(drawing), through.targets.scene->id);
    const std::vector<float> hidden = sceneRedAfterCloud(through, 0.0f, false);

    double directLight = 0.0, openLight = 0.0;
    const int split = splitColumn(width);
    size_t litLeft = 0, litRight = 0, darkened = 0, shownOnTheLeft = 0, hiddenOnTheRight = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            directLight += direct[i] - 0.125f;
            openLight += open[i] - 0.125f;
            (x < split ? litLeft : litRight) += direct[i] > 0.126f;
            darkened += open[i] < 0.124f;
            // Away from the split, where the smaller target's texels reach across it.
            if (x < split - 8) shownOnTheLeft += hidden[i] != 0.125f;
            if (x > split + 8) hiddenOnTheRight += std::fabs(hidden[i] - open[i]) > 1e-3f;
        }
    EXPECT_GT(litLeft, direct.size() / 200) << "the cloud lies on both sides of the split";
    EXPECT_GT(litRight, direct.size() / 200);
    EXPECT_NEAR(openLight / directLight, 1.0, 0.05);
    EXPECT_EQ(darkened, 0u);
    EXPECT_EQ(shownOnTheLeft, 0u) << "layers behind the near half show through";
    EXPECT_EQ(hiddenOnTheRight, 0u) << "the far half lost light it should have";
}

// The scene (all three channels) after a cloud drawn through the nebula target over a black picture
// with a grey block where `painted` lies (device coordinates), added back with addNebulaLayers or, with
// `overBlack`, with addNebulaLayersOverBlack told that `painted` holds all that was drawn.
std::vector<float> sceneAfterCloudOverBlock(const Frame& frame, const PictureArea& painted, bool overBlack) {
    glDepthMask(GL_TRUE);
    beginSceneFrame();
    const int width = frame.targets.scene->width, height = frame.targets.scene->height;
    Canvaso::limitDrawingTo(painted.x0, painted.y0, painted.x1, painted.y1);
    glClearColor(0.25f, 0.5f, 0.125f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Canvaso::drawEverywhere();

    Canvaso::perspective(60.0f, float(width), float(height), 0.1f, 1000.0f);
    Canvaso::lookAt(glm::vec3(0.0f, 4.0f, 30.0f), glm::vec3(0.0f, 6.0f, 0.0f));
    frame.params["nebula_size"] = 6.0f;
    frame.params["neb_color_offset_ratio"] = 0.1f;
    Canvaso::useMaterial("nebula2");
    beginNebulaLayers(frame);
    drawNebula(frame.params);
    if (overBlack)
        addNebulaLayersOverBlack(frame, painted);
    else
        addNebulaLayers(frame);

    std::vector<float> pixels(size_t(width) * size_t(height) * 3);
    frame.targets.scene->bind(GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, pixels.data());
    return pixels;
}

// Outside the drawn area the layers are written instead of added; over the black clear that is the
// same sum, so every pixel comes out as addNebulaLayers leaves it, whether the area lies inside the
// picture, reaches past its edges, covers it all or is empty (a rectangle with x1 < x0).
TEST_F(SceneTest, NebulaLayersOverBlackLeaveTheSamePixelsAsAddedOnes) {
    const Frame frame = this->frame();
    ASSERT_NE(frame.targets.nebula, nullptr);
    struct Case {
        const char* name;
        PictureArea painted;
    };
    for (const Case& c :
         {Case{"inside", {-0.31f, -0.2f, 0.13f, 0.43f}}, Case{"past the edges", {-1.5f, 0.2f, 0.6f, 3.0f}},
          Case{"everything", {-1.0f, -1.0f, 1.0f, 1.0f}}, Case{"nothing", {1.0f, 1.0f, -1.0f, -1.0f}}}) {
        SCOPED_TRACE(c.name);
        const std::vector<float> added = sceneAfterCloudOverBlock(frame, c.painted, false);
        const std::vector<float> written = sceneAfterCloudOverBlock(frame, c.painted, true);
        expectAdditiveWithoutDepthWrites();
        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < added.size(); ++i) {
            lit += added[i] > 0.0f;
            differing += added[i] != written[i];
        }
        EXPECT_GT(lit, added.size() / 20) << "the cloud covers a good part of the frame";
        EXPECT_EQ(differing, 0u);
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

// Up to 10000 stars are one plain draw of that many star quads (six elements each); past that, one
// instanced draw of "quad". The triangles counted are those the draw really sent.
TEST_F(SceneTest, StarCountPicksNoDrawOneDrawOfStarQuadsOrOneInstancedDraw) {
    struct Case {
        float count;
        size_t draws;
        int instances;
        int elements;
        GLuint triangles;
    };
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case& c :
         {Case{1.9f, 1, 1, 6, 2}, Case{2.0f, 1, 1, 12, 4}, Case{5000.0f, 1, 1, 30000, 10000},
          Case{10000.0f, 1, 1, 60000, 20000}, Case{10001.0f, 1, 10001, 0, 20002}, Case{0.0f, 0, 0, 0, 0},
          Case{0.9f, 0, 0, 0, 0}, Case{-4.0f, 0, 0, 0, 0}, Case{-3.0e9f, 0, 0, 0, 0},
          Case{3.0e9f, 1, 100000, 0, 200000}, Case{INFINITY, 0, 0, 0, 0}, Case{NAN, 0, 0, 0, 0}}) {
        SCOPED_TRACE("star_count " + std::to_string(c.count));
        draws.clear();
        Canvaso::useMaterial("nebula");
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        params["star_count"] = c.count;
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        drawStars(params);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint triangles = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
        EXPECT_EQ(triangles, c.triangles);
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(draws[0].model, ""); // drawn by pointer
            EXPECT_EQ(draws[0].material, "stars");
            EXPECT_EQ(draws[0].instances, c.instances);
            EXPECT_EQ(draws[0].elements, c.elements);
        }
        ASSERT_NE(Canvaso::material, nullptr);
        EXPECT_EQ(Canvaso::material->name, "stars");
        expectAdditiveWithoutDepthWrites();
    }
    glDeleteQueries(1, &query);
}

// Star k of the star quads is instance k of "quad": the field comes out the same either way, frame
// edges included, where stars are cut rather than dropped.
TEST_F(SceneTest, StarQuadsGiveThePixelsOfInstancedQuads) {
    constexpr int kStars = 3000;
    auto renderField = [&](bool instanced) {
        beginSceneFrame();
        Canvaso::perspective(60.0f, float(demo::sceneFbo->width), float(demo::sceneFbo->height), 0.1f,
                             1000.0f);
        Canvaso::lookAt(glm::vec3(0.0f), glm::vec3(1.0f, 0.3f, -2.0f));
        params["star_count"] = float(kStars);
        params["p_time"] = 3.0f;
        params["p_beat"] = 7.2f;
        if (instanced) {
            Canvaso::setBlend(Canvaso::Blend::Additive);
            Canvaso::setDepthWrite(false);
            Canvaso::useMaterial("stars");
            Canvaso::drawMesh(assets::meshes.find("quad"), kStars, GL_TRIANGLES);
        } else {
            drawStars(params);
        }
        const int width = demo::sceneFbo->width, height = demo::sceneFbo->height;
        std::vector<float> pixels(size_t(width) * size_t(height) * 3);
        demo::sceneFbo->bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, pixels.data());
        return pixels;
    };
    const std::vector<float> instanced = renderField(true);
    const std::vector<float> quads = renderField(false);
    size_t lit = 0;
    for (const float channel : instanced) lit += channel > 0.0f;
    EXPECT_GT(lit, 1000u) << "many stars in view";
    EXPECT_TRUE(instanced == quads);
}

} // namespace

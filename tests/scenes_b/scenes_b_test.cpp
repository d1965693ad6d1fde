// Scenes "raymarched", "fullscreen_effu", "mahal", "mahal_tunnel" and "final" on the real data and
// the test window: each is called as the frame composition calls it, and its draws are recorded
// where the pixels would not tell (instance counts, transforms, materials, per-copy uniforms).
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "demo/compose.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "demo/neon_cage.h"
#include "demo/scenes.h"
#include "demo/sky.h"
#include "platform/fsys.h"
#include "render/camera.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "support/demo_world.h"
#include "support/gl_window.h"
#include "support/scene_fixture.h"
#include "sync/scene.h"

#include <cmath>
#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using scenetest::SceneFunction;

// One recorded draw with the uniform the test watches, read from the program at the moment of the draw.
struct SeenDraw {
    Canvaso::DrawRecord record;
    std::vector<float> watched;
};

class ScenesBTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        params["camx"] = 0.0f;
        params["camy"] = 2.0f;
        params["camz"] = 10.0f;
        params["t_height"] = 2.0f;
        params["totalscale"] = 1.0f;
        params["tree_scale"] = 1.0f;
    }

    void TearDown() override {
        SceneFixture::TearDown();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Records every draw; for draws with `material`, also reads `count` floats of uniform `uniform`.
    void record(const std::string& material = "", const std::string& uniform = "", int count = 1) {
        draws.clear();
        Canvaso::setDrawRecorder([this, material, uniform, count](const Canvaso::DrawRecord& record) {
            SeenDraw seen{record, {}};
            if (!uniform.empty() && record.material == material) {
                GLint program = 0;
                glGetIntegerv(GL_CURRENT_PROGRAM, &program);
                seen.watched.assign(size_t(count), -1.0f);
                glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), uniform.c_str()),
                               seen.watched.data());
            }
            draws.push_back(seen);
        });
    }

    // The scene framebuffer's colour, RGBA floats, bottom row first.
    static std::vector<float> sceneColour() { return colourOf(*demo::sceneFbo); }
    // `fbo`'s first colour attachment, RGBA floats, bottom row first.
    static std::vector<float> colourOf(Fbo& fbo) {
        fbo.bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return testgl::readFloatPixels(0, 0, fbo.width, fbo.height);
    }

    std::vector<SeenDraw> drawsWith(const std::string& material, const std::string& model = "*") const {
        std::vector<SeenDraw> found;
        for (const SeenDraw& draw : draws)
            if (draw.record.material == material && (model == "*" || draw.record.model == model))
                found.push_back(draw);
        return found;
    }

    // The model matrix of the one logo draw of the scene.
    glm::mat4 logoTop(SceneFunction scene) {
        record();
        runScene(scene);
        std::vector<SeenDraw> logo = drawsWith("gold");
        EXPECT_EQ(logo.size(), 1u);
        return logo.empty() ? glm::mat4(0.0f) : logo[0].record.top;
    }

    std::vector<SeenDraw> draws;
};

// Truncated toward zero, negatives count as none; a single streak still takes the line path.
TEST_F(ScenesBTest, RaymarchedDrawsOneStreakPerWholeNumBranch) {
    struct Case {
        float numBranch;
        int instances; // 0: no streak draw at all
    };
    for (const Case& c : {Case{0.0f, 0}, Case{-3.0f, 0}, Case{0.9f, 0}, Case{1.5f, 1}, Case{300.7f, 300},
                          Case{3.0e9f, 100000}, Case{INFINITY, 0}, Case{NAN, 0}}) {
        SCOPED_TRACE(c.numBranch);
        params["num_branch"] = c.numBranch;
        record();
        runScene(sceneRaymarched);
        std::vector<SeenDraw> streaks = drawsWith("starfield");
        if (c.instances == 0) {
            EXPECT_TRUE(streaks.empty());
            continue;
        }
        ASSERT_EQ(streaks.size(), 1u);
        EXPECT_EQ(streaks[0].record.instances, c.instances);
        EXPECT_EQ(streaks[0].record.mode, GLenum(GL_LINES));
    }
}

// On whole and half beats the wobble vanishes; a quarter beat adds all of "tun_rot". Both logo
// scenes turn the same way.
TEST_F(ScenesBTest, LogoWobbleFollowsTheBeat) {
    struct Case {
        float beat;
        float turnWithoutWobble; // the "spin" that, with "tun_rot" 0, gives the same matrix
    };
    const float spin = 0.7f, tunRot = 0.4f;
    for (SceneFunction scene : {sceneRaymarched, sceneFinal}) {
        for (const Case& c :
             {Case{0.0f, spin}, Case{0.5f, spin}, Case{3.0f, spin}, Case{0.25f, spin + tunRot}}) {
            SCOPED_TRACE(c.beat);
            params["spin2"] = 0.3f;
            params["p_beat"] = c.beat;
            params["spin"] = spin;
            params["tun_rot"] = tunRot;
            const glm::mat4 wobbling = logoTop(scene);
            params["spin"] = c.turnWithoutWobble;
            params["tun_rot"] = 0.0f;
            EXPECT_EQ(wobbling, logoTop(scene));
        }
    }
}

// The cube turns with the logo, scaled by "tree_scale" on top, and reads the logo pass on units 5 and 6.
TEST_F(ScenesBTest, RaymarchedCubeSamplesTheLogoPass) {
    params["spin"] = 0.4f;
    params["tree_scale"] = 0.5f;
    record();
    runScene(sceneRaymarched);
    std::vector<SeenDraw> logo = drawsWith("gold", "mokvart");
    std::vector<SeenDraw> cube = drawsWith("meatballs", "cube");
    ASSERT_EQ(logo.size(), 1u);
    ASSERT_EQ(cube.size(), 1u);
    const glm::mat4 logoTurn =
        glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(0.7f)), 1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 logoFrame = logo[0].record.top * glm::inverse(logoTurn);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(cube[0].record.top[column][row], 0.5f * logoFrame[column][row], 1e-5f);

    const GLuint program = assets::shaders.find("meatballs")->program->id;
    GLint colorUnit = -1, depthUnit = -1, bound = 0;
    glGetUniformiv(program, glGetUniformLocation(program, "colorbuffer"), &colorUnit);
    glGetUniformiv(program, glGetUniformLocation(program, "depthbuffer"), &depthUnit);
    EXPECT_EQ(colorUnit, 5);
    EXPECT_EQ(depthUnit, 6);
    glActiveTexture(GL_TEXTURE5);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), demo::postFbo->texture(0)->id);
    glActiveTexture(GL_TEXTURE6);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), demo::postFbo->texture(1)->id);
    glActiveTexture(GL_TEXTURE0);
}

// Each donut after the first takes its own highlight colour, which survives to its draw.
TEST_F(ScenesBTest, FullscreenDonutChainColours) {
    params["num_branch"] = 4.0f;
    record("donitsi", "specularColor", 4);
    runScene(sceneFullscreenEffu);
    std::vector<SeenDraw> donuts = drawsWith("donitsi", "donut");
    ASSERT_EQ(donuts.size(), 5u) << "the first donut and four in the chain";
    const float expected[4][3] = {
        {0.13f, 0.6f, 0.63514f}, {0.63f, 0.8f, 0.63514f}, {0.13f, 0.0f, 0.63514f}, {0.63f, 0.2f, 0.63514f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::vector<float>& colour = donuts[size_t(i) + 1].watched;
        EXPECT_FLOAT_EQ(colour[0], expected[i][2]);
        EXPECT_NEAR(colour[1], expected[i][0], 1e-6f);
        EXPECT_NEAR(colour[2], expected[i][1], 1e-6f);
        EXPECT_FLOAT_EQ(colour[3], 1.0f);
    }
    EXPECT_EQ(drawsWith("pillar", "pylvas").size(), 4u);

    params["num_branch"] = 0.9f;
    record();
    runScene(sceneFullscreenEffu);
    EXPECT_EQ(drawsWith("donitsi", "donut").size(), 1u) << "only the first donut";

    params["num_branch"] = 3.0e9f;
    record();
    runScene(sceneFullscreenEffu);
    EXPECT_EQ(drawsWith("donitsi", "donut").size(), 65u) << "the first donut and the chain's cap of 64";
}

// 21 copies, the smallest first: copy i is s^i of full size and shifted by i * ("ovr_x", "ovr_y").
// With s = 0 only the last, full-size copy at the origin has any area. The palace scenes draw a copy
// as a draw per part of the target it can change (none when it can change nothing), so their copies
// are told apart by their shift; "mahal_tunnel" draws the full-size copy always, "mahal" lays it with
// its sky.
TEST_F(ScenesBTest, EchoCopiesShrinkGeometrically) {
    struct Case {
        SceneFunction scene;
        const char* shader;
        bool everyCopyOnce;
        int fullSizeDrawn;
    };
    for (const Case& c :
         {Case{sceneFullscreenEffu, "overlay_uncut", true, 1}, Case{sceneMahal, "overlay_hue", false, 0},
          Case{sceneMahalTunnel, "overlay_hue", false, 1}}) {
        SCOPED_TRACE(c.shader);
        for (float s : {0.0f, 0.5f}) {
            SCOPED_TRACE(s);
            params["tree_scale"] = s;
            params["ovr_x"] = 0.125f;
            params["ovr_y"] = -0.0625f;
            record();
            runScene(c.scene);
            std::vector<SeenDraw> copies = drawsWith(c.shader);
            if (c.everyCopyOnce) {
                ASSERT_EQ(copies.size(), 21u);
            }
            int previous = 21;
            for (const SeenDraw& copy : copies) {
                const glm::mat4& top = copy.record.top;
                const int i = int(std::lround(top[3][0] / 0.125f));
                SCOPED_TRACE(i);
                EXPECT_LE(i, previous) << "the smallest copy first";
                if (c.everyCopyOnce) {
                    EXPECT_EQ(i, previous - 1);
                }
                previous = i;
                const float size = i == 0 ? 1.0f : (s == 0.0f ? 0.0f : std::ldexp(1.0f, -i));
                EXPECT_EQ(top[0][0], size);
                EXPECT_EQ(top[1][1], size);
                EXPECT_EQ(top[3][0], 0.125f * float(i));
                EXPECT_EQ(top[3][1], -0.0625f * float(i));
            }
            EXPECT_EQ(copies.empty() ? 0 : int(previous == 0), c.fullSizeDrawn) << "the full-size copy last";
        }
    }
}

// "mahal": half a turn for the smallest copy falling to none for the full-size one. "mahal_tunnel":
// none for the smallest rising to 0.01 * "feed_hue" for the full-size one.
TEST_F(ScenesBTest, EchoHueValues) {
    // The hue of each copy drawn, by copy: every copy is shifted by its number times "ovr_x".
    params["ovr_x"] = 0.01f;
    auto huesOf = [this](SceneFunction scene) {
        record("overlay_hue", "overlayHue");
        runScene(scene);
        std::vector<std::pair<int, float>> hues;
        for (const SeenDraw& draw : drawsWith("overlay_hue"))
            hues.push_back({int(std::lround(draw.record.top[3][0] / 0.01f)), draw.watched[0]});
        return hues;
    };
    const auto expectHues = [](const std::vector<std::pair<int, float>>& hues, auto hueOfCopy, int lastCopy) {
        ASSERT_FALSE(hues.empty());
        EXPECT_EQ(hues.front().first, 20) << "the smallest copy is drawn";
        EXPECT_EQ(hues.back().first, lastCopy) << "the last copy drawn";
        for (const auto& [copy, hue] : hues) EXPECT_EQ(hue, hueOfCopy(copy)) << "copy " << copy;
    };
    const auto mahal = huesOf(sceneMahal);
    // "mahal" lays its full-size copy (hue 0) with its sky.
    expectHues(
        mahal, [](int i) { return float(double(float(i) / 20.0f) * 0.01 * 50.0); }, 1);
    EXPECT_EQ(mahal.front().second, 0.5f);

    params["feed_hue"] = 100.0f;
    const auto tunnel = huesOf(sceneMahalTunnel);
    expectHues(
        tunnel, [](int i) { return float(double(float(20 - i) / 20.0f) * 0.01 * 100.0); }, 0);
    EXPECT_EQ(tunnel.back().second, 1.0f);

    params["feed_hue"] = 0.0f;
    for (const auto& [copy, hue] : huesOf(sceneMahalTunnel)) EXPECT_EQ(hue, 0.0f) << "copy " << copy;
}

// The marble palace is drawn in two parts, marble ("mahal") and gold trim ("mahal_gold"); the
// wireframe one in one draw.
TEST_F(ScenesBTest, FlipTruncatesTowardZeroToPickThePalaceMaterial) {
    struct Case {
        float flip;
        std::vector<std::string> materials;
    };
    const std::vector<std::string> marble{"mahal", "mahal_gold"}, wire{"glow"};
    params["camy"] = 20.0f;
    params["camz"] = 80.0f; // outside the box, which shows only its outer faces
    for (const Case& c : {Case{0.0f, marble}, Case{0.9f, marble}, Case{-0.9f, marble}, Case{1.0f, wire},
                          Case{-1.0f, wire}, Case{2.5f, wire}}) {
        SCOPED_TRACE(c.flip);
        params["flip"] = c.flip;
        record();
        runScene(sceneMahal);
        std::vector<std::string> palace;
        for (const SeenDraw& draw : draws)
            if (draw.record.model.rfind("tajmahal", 0) == 0) palace.push_back(draw.record.material);
        EXPECT_EQ(palace, c.materials);
        const bool marbleAndGold = c.materials.size() == 2;
        EXPECT_EQ(drawsWith("mahal", "tajmahal_marble").size() +
                      drawsWith("mahal_gold", "tajmahal_gold").size(),
                  marbleAndGold ? 2u : 0u)
            << "each program draws its own part";
        EXPECT_FALSE(drawsWith("glow", "quad").empty()) << "the box glows";
    }
}

// Without "p_camshake" the camera aims at (0, "t_height", 0) whatever the beat; with it, the target
// moves by the shake scaled with the eye's distance to that point.
TEST_F(ScenesBTest, MahalCameraShake) {
    params["camx"] = 3.0f;
    params["camy"] = 20.0f;
    params["camz"] = 60.0f;
    params["t_height"] = 12.0f;
    const glm::vec3 eye(3.0f, 20.0f, 60.0f);
    auto aimAfterScene = [this] {
        runScene(sceneMahal);
        return Canvaso::sceneCamera->dir;
    };
    for (float beat : {0.0f, 1.3f, 17.75f}) {
        params["p_beat"] = beat;
        params["p_camshake"] = 0.0f;
        const glm::vec3 aim = aimAfterScene();
        const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 12.0f, 0.0f) - eye);
        EXPECT_NEAR(glm::length(aim - expected), 0.0f, 1e-6f) << "beat " << beat;
    }

    const double b = 1.3;
    params["p_beat"] = float(b);
    params["p_camshake"] = 0.03f;
    const float x =
        float((std::pow(std::sin(4.0 * b) + 1.0, 1.5) - 0.5) * (0.2 * std::sin(1.4 * b) + 0.2)) * 0.03f;
    const float y =
        float((std::pow(std::sin(3.11 * b) + 1.0, 1.3) - 0.5) * (0.2 * std::cos(2.31 * b) + 0.2)) * 0.03f;
    const float d = std::sqrt(8.0f * 8.0f + 3.0f * 3.0f + 60.0f * 60.0f);
    const glm::vec3 target(y * d, 12.0f + x * d, std::sin(x) * d);
    const glm::vec3 aim = aimAfterScene();
    EXPECT_NEAR(glm::length(aim - glm::normalize(target - eye)), 0.0f, 1e-5f);
    EXPECT_GT(glm::length(aim - glm::normalize(glm::vec3(0.0f, 12.0f, 0.0f) - eye)), 1e-3f);
}

// The five copies shrink by 0.2 each and climb by "moveup" in the frame of the copy before. The eye
// is among the smaller copies, so that all of them are drawn.
TEST_F(ScenesBTest, TunnelStacksFiveShrinkingPalaces) {
    params["moveup"] = 5.0f;
    params["totalscale"] = 1.5f;
    params["camy"] = 18.0f;
    params["camz"] = 1.0f;
    record();
    runScene(sceneMahalTunnel);
    std::vector<SeenDraw> palaces = drawsWith("mahal", "tajmahal_marble");
    std::vector<SeenDraw> trims = drawsWith("mahal_gold", "tajmahal_gold");
    ASSERT_EQ(palaces.size(), 5u);
    ASSERT_EQ(trims.size(), 5u);
    float scale = 2.0f * 1.5f, height = 0.0f;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const glm::mat4& top = palaces[size_t(k)].record.top;
        EXPECT_EQ(trims[size_t(k)].record.top, top) << "the gold trim sits on its palace";
        EXPECT_NEAR(glm::length(glm::vec3(top[1])), scale, 1e-5f * scale);
        EXPECT_NEAR(glm::length(glm::vec3(top[3])), height, 1e-4f);
        height += scale * 5.0f;
        scale *= 0.2f;
    }
}

// The tunnel's four smaller palaces stand inside the largest and are left out when the box that
// holds them is hidden: the palace picture must be the one all five palaces draw. From the show's
// tunnel camera at the start and end of the scene (hidden), and with the stack lifted clear of the
// largest palace (drawn).
TEST_F(ScenesBTest, TunnelLeavesOutOnlyHiddenPalaces) {
    struct Case {
        const char* name;
        float camx, camy, camz, targetHeight, moveUp, spin;
        size_t palaces;
    };
    const Case cases[] = {{"start", -4.0f, 14.0f, 46.0f, 12.0f, 4.0f, 0.0f, 1},
                          {"end", 6.0f, 20.0f, 38.0f, 16.0f, 7.5f, 1.2f, 1},
                          {"lifted clear", 0.0f, 60.0f, 120.0f, 60.0f, 40.0f, 0.3f, 5}};
    const int width = demo::postFbo->width, height = demo::postFbo->height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params["camx"] = c.camx;
        params["camy"] = c.camy;
        params["camz"] = c.camz;
        params["t_height"] = c.targetHeight;
        params["moveup"] = c.moveUp;
        params["spin"] = c.spin;
        record();
        runScene(sceneMahalTunnel);
        Canvaso::setDrawRecorder(nullptr);
        EXPECT_EQ(drawsWith("mahal", "tajmahal_marble").size(), c.palaces);
        const std::vector<float> seen = colourOf(*demo::postFbo);

        // Every palace, drawn as the stack places it.
        startFrame();
        Canvaso::drawThroughScratch(
            *demo::postFbo, *demo::sceneFbo, glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
            [&] {
                Canvaso::perspective(60.0f, float(width), float(height), 0.1f, 200.0f);
                Canvaso::lookAt(glm::vec3(c.camx, c.camy, c.camz), glm::vec3(0.0f, c.targetHeight, 0.0f));
                glm::mat4 top = glm::scale(glm::rotate(glm::mat4(1.0f), c.spin, glm::vec3(0.0f, 1.0f, 0.0f)),
                                           glm::vec3(2.0f));
                for (int k = 0; k < 5; ++k) {
                    Canvaso::setCulling(k == 0); // the largest palace shows its front faces only
                    Canvaso::pushIdentity();
                    Canvaso::model->top() = top;
                    Canvaso::useMaterial("mahal");
                    Canvaso::drawModel("tajmahal_marble");
                    Canvaso::useMaterial("mahal_gold");
                    Canvaso::drawModel("tajmahal_gold");
                    Canvaso::popMatrix();
                    top = glm::scale(glm::translate(top, glm::vec3(0.0f, c.moveUp, 0.0f)), glm::vec3(0.2f));
                }
                Canvaso::setCulling(true);
            },
            [](const Texture&) {});
        const std::vector<float> all = colourOf(*demo::postFbo);
        size_t differing = 0, drawn = 0;
        for (size_t i = 0; i < all.size(); ++i) differing += seen[i] != all[i];
        for (size_t i = 3; i < all.size(); i += 4) drawn += all[i] > 0.0f;
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(drawn, size_t(width) * size_t(height) / 50) << "the palace fills part of the picture";
    }
}

// The show starting on "mahal", before any material was ever chosen, draws the palace and then its
// sky, with a bare program, instead of stopping the program.
TEST_F(ScenesBTest, MahalRunsAsTheVeryFirstScene) {
    Canvaso::material = nullptr;
    Canvaso::materialDirty = true;
    record();
    runScene(sceneMahal);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].record.material, "mahal");
    EXPECT_EQ(drawsWith("sky_upper_laid").size() + drawsWith("sky_lower_laid").size(), 2u);
}

// The sky split at the horizon between a program without the ground grid and one without the stars
// leaves every pixel as the whole program draws it: looking level, down (the horizon high up), up
// (the horizon low), so far up or down that one part fills the screen, and straight up, where the
// whole program draws alone.
TEST_F(ScenesBTest, SkySplitAtTheHorizonLeavesTheSamePixels) {
    struct Case {
        float targetY;
        size_t upperDraws, lowerDraws;
    };
    params["p_time"] = 3.7f;
    const glm::vec3 eye(0.0f, 2.0f, 10.0f);
    for (const Case& c : {Case{2.0f, 1, 1}, Case{-3.0f, 1, 1}, Case{7.0f, 1, 1}, Case{30.0f, 1, 0},
                          Case{-30.0f, 0, 1}, Case{1.0e6f, 0, 0}}) {
        SCOPED_TRACE(c.targetY);
        const glm::vec3 target(0.0f, c.targetY, c.targetY > 1.0e5f ? 10.0f : 0.0f);
        record();
        startFrame();
        drawSky(frame(), eye, target, 0.5f);
        const std::vector<float> split = sceneColour();
        EXPECT_EQ(drawsWith("sky_upper").size(), c.upperDraws);
        EXPECT_EQ(drawsWith("sky_lower").size(), c.lowerDraws);

        startFrame();
        Shader& whole = Canvaso::useProgram("sky");
        Canvaso::lookAt(eye, target);
        Canvaso::updateUniforms(whole);
        whole.applyParams(params);
        Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
        const std::vector<float> reference = sceneColour();
        size_t differing = 0, starred = 0;
        for (size_t i = 0; i < split.size(); ++i) differing += split[i] != reference[i];
        for (size_t i = 0; i < split.size(); i += 4)
            starred += reference[i] > 0.3f && reference[i + 2] > 0.3f;
        EXPECT_EQ(differing, 0u);
        if (c.upperDraws > 0) {
            EXPECT_GT(starred, 0u) << "no stars to compare";
        }
    }
}

// The sky with the palace picture laid over it shows what the sky kept off the picture's drawn pixels
// by depth and the full-size echo (hue 0) over them showed: a picture with an opaque block, a small
// mark and a line one pixel wide, under the sky split at the horizon and under the whole sky.
TEST_F(ScenesBTest, SkyUnderPictureLaysTheFullSizeEcho) {
    params["p_time"] = 3.7f;
    const glm::vec3 eye(0.0f, 2.0f, 10.0f);
    const int width = demo::postFbo->width, height = demo::postFbo->height;
    demo::postFbo->bind(GL_FRAMEBUFFER);
    const float clearColour[4] = {0.0f, 0.0f, 1.0f, 0.0f}, far = 1.0f, near = 0.5f;
    glClearBufferfv(GL_COLOR, 0, clearColour);
    glClearBufferfv(GL_DEPTH, 0, &far);
    glEnable(GL_SCISSOR_TEST);
    for (const glm::ivec4& mark : {glm::ivec4(width / 3, height / 4, width / 3, height / 2),
                                   glm::ivec4(10, 20, 7, 5), glm::ivec4(0, height - 40, width, 1)}) {
        glScissor(mark.x, mark.y, mark.z, mark.w);
        const float colour[4] = {0.9f, 0.5f, 0.2f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, colour);
        glClearBufferfv(GL_DEPTH, 0, &near);
    }
    glDisable(GL_SCISSOR_TEST);
    const Texture& picture = *demo::postFbo->texture(0);
    for (const float targetY : {2.0f, 1.0e6f}) {
        SCOPED_TRACE(targetY);
        const glm::vec3 target(0.0f, targetY, targetY > 1.0e5f ? 10.0f : 0.0f);
        startFrame();
        Canvaso::copyDepth(*demo::postFbo, *demo::sceneFbo);
        drawSkyUnderPicture(frame(), eye, target, 0.5f, picture);
        const std::vector<float> laid = sceneColour();

        startFrame();
        Canvaso::copyDepth(*demo::postFbo, *demo::sceneFbo);
        drawSky(frame(), eye, target, 0.5f, Canvaso::DepthLimit::Undrawn);
        Shader& overlayHue = Canvaso::applyProgram("overlay_hue", params);
        overlayHue.setUniform("overlayHue", 0.0f);
        Canvaso::OverlayPlacement fullSize;
        fullSize.depthLimit = Canvaso::DepthLimit::Drawn;
        fullSize.replaces = true;
        Canvaso::drawOverlay(picture, fullSize, "overlay_hue");
        const std::vector<float> echoed = sceneColour();

        // Within a step of the target's 6-bit mantissas: the echo filters the texel it lands on.
        size_t differing = 0, orange = 0;
        for (size_t i = 0; i < laid.size(); i += 4) {
            for (size_t k = i; k < i + 3; ++k)
                differing += std::fabs(laid[k] - echoed[k]) > std::max(laid[k], echoed[k]) / 64.0f + 1e-6f;
            orange += echoed[i] > 0.8f && echoed[i + 2] < 0.3f;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(orange, size_t(width) * size_t(height) / 20) << "the picture shows";
    }
}

// The glowing box drawn as strips around its lines shows the same pixels as the whole box, seen
// square on, turned (the top's lines run slanted: drawn whole), from far (thin strips), up close and
// nearly edge-on, and from inside (nothing drawn).
TEST_F(ScenesBTest, NeonCageStripsLeaveTheSamePixels) {
    struct Case {
        glm::vec3 eye;
        float spin, totalScale;
        bool drawn;
    };
    params["p_beat"] = 0.3f;
    for (const Case& c :
         {Case{{0.0f, 20.0f, 80.0f}, 0.0f, 1.0f, true}, Case{{30.0f, 45.0f, 70.0f}, 0.4f, 1.0f, true},
          Case{{5.0f, 10.0f, 380.0f}, 0.1f, 1.0f, true}, Case{{3.0f, 14.0f, 27.0f}, 0.0f, 1.0f, true},
          Case{{150.0f, 16.0f, 26.5f}, 0.0f, 1.0f, true}, Case{{0.0f, 2.0f, 10.0f}, 0.2f, 1.0f, false},
          Case{{40.0f, 30.0f, 90.0f}, -0.7f, 1.7f, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.eye.x << ", " << c.eye.y << ", " << c.eye.z << " spin " << c.spin);
        const glm::vec3 target(0.0f, 15.0f, 0.0f);
        const glm::vec3 half(26.0f, 15.0f, 26.0f);
        glm::mat4 boxToWorld = glm::rotate(glm::mat4(1.0f), c.spin, glm::vec3(0.0f, 1.0f, 0.0f));
        boxToWorld = glm::scale(boxToWorld, glm::vec3(c.totalScale));
        boxToWorld = glm::translate(boxToWorld, glm::vec3(0.0f, 15.0f, 0.0f));
        boxToWorld = glm::scale(boxToWorld, half);
        auto drawBox = [&](bool strips) {
            startFrame();
            Canvaso::perspective(60.0f, float(frame().width), float(frame().height), 0.1f, 400.0f);
            Canvaso::lookAt(c.eye, target);
            Canvaso::pushIdentity();
            Canvaso::rotateY(c.spin);
            Canvaso::scale(glm::vec3(c.totalScale));
            Canvaso::translate(0.0f, 15.0f, 0.0f);
            Canvaso::scale(half);
            if (strips) {
                drawNeonCage(boxToWorld, c.eye, 2.0f * std::tan(glm::radians(30.0f)) / float(frame().height),
                             5.0f);
            } else {
                Canvaso::useMaterial("glow");
                Canvaso::drawModel("cube");
            }
            Canvaso::popMatrix();
            return sceneColour();
        };
        record();
        const std::vector<float> strips = drawBox(true);
        EXPECT_EQ(!drawsWith("glow", "quad").empty(), c.drawn);
        const std::vector<float> whole = drawBox(false);
        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            lit += whole[i] + whole[i + 1] + whole[i + 2] > 0.0f;
            // Beyond two steps of the scene target's 5- or 6-bit mantissas; the faintest pixels, at the
            // program's cut-off, come and go with rounding.
            bool differs = false;
            for (size_t k = 0; k < 3; ++k)
                differs = differs || std::fabs(strips[i + k] - whole[i + k]) >
                                         std::max(0.07f * std::fabs(whole[i + k]), 0.03f);
            differing += differs;
        }
        if (c.drawn) {
            EXPECT_GT(lit, 100u) << "no lines to compare";
        }
        // Interpolation across other triangles rounds differently on a rare pixel; a strip too narrow
        // loses whole line edges.
        EXPECT_LE(differing, lit / 1000) << lit << " lit pixels";
    }
}

// "final" lays its two picture layers in one pass over the frame's black: the same pixels as the
// back layer laid over and the front one added by two overlays, wherever the layers slide (also far
// enough that the frame's edge shows black) and however they fade. The camera looks straight up, away
// from the logo.
TEST_F(ScenesBTest, FinalLayersInOnePassMatchTheTwoOverlays) {
    struct Case {
        float x, y, alpha;
    };
    params["camz"] = 10.0f;
    params["t_height"] = 1.0e4f;
    for (const Case& c : {Case{0.0f, 0.0f, 1.0f}, Case{-0.04f, 0.02f, 0.6f}, Case{0.3f, -0.25f, 1.0f},
                          Case{0.05f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.alpha);
        params["ovr_x"] = c.x;
        params["ovr_y"] = c.y;
        params["ovr_alpha"] = c.alpha;
        runScene(sceneFinal);
        const std::vector<float> onePass = sceneColour();

        startFrame();
        Canvaso::OverlayPlacement back, front;
        back.x = c.x;
        back.y = front.y = c.y;
        front.x = 2.0f * c.x;
        back.scaleX = back.scaleY = 1.09375f;
        front.scaleX = front.scaleY = 1.1f;
        back.alpha = front.alpha = c.alpha;
        front.additive = true;
        Canvaso::applyProgram("overlay", params);
        Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg", "test"), back, "overlay");
        Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg2", "test"), front, "overlay");
        const std::vector<float> twoOverlays = sceneColour();

        // Within rounding: the one pass skips the target's rounding between the layers and places
        // texture coordinates from the whole frame instead of each quad.
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < onePass.size(); i += 4) {
            for (size_t k = i; k < i + 3; ++k)
                differing += std::fabs(onePass[k] - twoOverlays[k]) >
                             std::max(onePass[k], twoOverlays[k]) / 32.0f + 2.0e-3f;
            lit += twoOverlays[i + 2] > 0.02f;
        }
        EXPECT_LE(differing, onePass.size() / 4 / 2000) << "more than 0.05 % of the pixels differ";
        EXPECT_EQ(lit > 0, c.alpha > 0.0f);
    }
}

// Every scene leaves a lit picture in the scene framebuffer, bound for drawing again.
TEST_F(ScenesBTest, ScenesPaintTheSceneFramebuffer) {
    params["camy"] = 20.0f;
    params["camz"] = 70.0f;
    params["t_height"] = 12.0f;
    params["ovr_alpha"] = 1.0f;
    params["num_branch"] = 200.0f;
    struct Case {
        const char* name;
        SceneFunction scene;
    };
    for (const Case& c :
         {Case{"raymarched", sceneRaymarched}, Case{"fullscreen_effu", sceneFullscreenEffu},
          Case{"mahal", sceneMahal}, Case{"mahal_tunnel", sceneMahalTunnel}, Case{"final", sceneFinal}}) {
        SCOPED_TRACE(c.name);
        runScene(c.scene);
        GLint drawFramebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        EXPECT_EQ(GLuint(drawFramebuffer), demo::sceneFbo->id);
        demo::sceneFbo->bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        const std::vector<uint8_t> pixels = testgl::readPixels(0, 0, 1280, 720);
        double sum = 0.0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        EXPECT_GT(sum / (1280.0 * 720.0 * 3.0), 2.0) << "mean channel value out of 255";
    }
}

} // namespace

// Scene "fullscreen_effu": a neon sky, then a chain of nested donuts bouncing on the beat (each half
// the size of the one before, each with its own highlight colour) and a ring of four pillars drawn
// into the post framebuffer, stamped 21 times over the sky as ever smaller, ever further shifted
// copies. The post framebuffer is only scratch here. No state between frames.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "assets/material.h"
#include "assets/shader.h"
#include "demo/demo_state.h"
#include "demo/scene_math.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "sync/param_caps.h"

#include <cmath>
#include <epoxy/gl.h>
#include <glm/glm.hpp>

static constexpr double kPi = 3.14159265358979323846;
static constexpr int kPillarCount = 4;
static constexpr int kEchoCopies = 21;
// Each donut is half the size of the one before, so past a few dozen they are far below a pixel;
// the show chains at most 7.
static constexpr int32_t kMaxDonutChain = 64;

static void drawSky(ParamMap& params) {
    Canvaso::useMaterial("sky");
    Shader& sky = Canvaso::loadedShader("sky", "sceneFullscreenEffu");
    sky.use();
    useWindowPerspective(60.0f, 0.1f, 100.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));
    Canvaso::updateUniforms(sky);
    sky.applyParams(params);
    Canvaso::drawFullscreenQuad();
}

static void clearPostFramebuffer() {
    Fbo& post = *demo::postFbo;
    post.bind(GL_DRAW_FRAMEBUFFER);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    post.setViewport();
}

// Donut i's highlight: the products in single precision, the sums and remainders in double.
static void setDonutHighlight(Shader& donitsi, int i) {
    const float green = float(std::fmod(double(0.5f * float(i)) + 0.13, 1.0));
    const float blue = float(std::fmod(double(0.2f * float(i)) + 0.6, 1.0));
    glUniform4f(donitsi.uniformLocation("specularColor"), 0.63514f, green, blue, 1.0f);
}

// Each donut halves and bounces along the previous one's own y axis, a radian of phase further on.
// The colour set here survives to the draw because the material was already bound by the first donut.
static void drawDonutChain(ParamMap& params) {
    Canvaso::useMaterial("donitsi");
    Canvaso::pushMatrix();
    const float spin = params["spin"];
    Canvaso::rotateY(spin);
    Canvaso::rotate(2.0f * spin, 1.0f, 0.0f, 0.0f);
    Canvaso::scale(glm::vec3(1.5f, 1.5f, 1.5f));
    Canvaso::drawModel("donut");

    Shader& donitsi = Canvaso::loadedShader(Canvaso::material->shaderName, "sceneFullscreenEffu");
    int count = cappedCount("num_branch", params["num_branch"], kMaxDonutChain);
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        Canvaso::scale(glm::vec3(0.5f, 0.5f, 0.5f));
        setDonutHighlight(donitsi, i);
        const float beatPhase = params["p_beat"] * params["spin2"];
        const float bounce = float(double(params["p_jump"]) * std::sin(kPi * double(beatPhase) + double(i)));
        Canvaso::translate(0.0f, bounce, 0.0f);
        Canvaso::drawModel("donut");
    }
    Canvaso::popMatrix();
}

// Four pillars a quarter turn apart around the vertical axis, "tweak" out from it.
static void drawPillars(ParamMap& params) {
    Canvaso::useMaterial("pillar");
    for (int i = 0; i < kPillarCount; ++i) {
        Canvaso::pushMatrix();
        Canvaso::scale(glm::vec3(0.5f, 0.5f, 0.5f));
        Canvaso::rotateY(float(double(params["spin"]) + double(0.25f * float(i)) * 2.0 * kPi));
        Canvaso::translate(params["tweak"], 2.3f, 0.0f);
        Canvaso::drawModel("pylvas");
        Canvaso::popMatrix();
    }
}

// Copy i is s^i of full size, shifted by i * ("ovr_x", "ovr_y"); the smallest first, the full-size
// copy at the origin last and on top. The map's cut size is overridden so no track can band it.
static void drawEchoes(ParamMap& params) {
    Fbo& scene = *demo::sceneFbo;
    Fbo& post = *demo::postFbo;
    scene.bind(GL_DRAW_FRAMEBUFFER);
    scene.setViewport();
    post.bind(GL_READ_FRAMEBUFFER);
    Shader& overlay = Canvaso::loadedShader("overlay", "sceneFullscreenEffu");
    overlay.use();
    overlay.applyParams(params);
    overlay.setUniform("p_ovr_y_cut_size", 0.0f);

    const float s = params["tree_scale"];
    for (int i = kEchoCopies - 1; i >= 0; --i) {
        const float size = scenemath::integerPower(s, i);
        Canvaso::drawOverlay(*post.texture(0), GL_ONE_MINUS_SRC_ALPHA, float(i) * params["ovr_x"],
                             float(i) * params["ovr_y"], size, size, 1.0f, "overlay");
    }
}

void sceneFullscreenEffu(ParamMap& params, float, float) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    drawSky(params);
    clearPostFramebuffer();
    drawDonutChain(params);
    drawPillars(params);
    drawEchoes(params);
}

// Scenes "mahal" and "mahal_tunnel": the palace drawn into the post framebuffer, then stamped 21 times
// over the scene framebuffer with shader "overlay_hue", each copy smaller and hue-shifted, for a trail
// of tinted echoes. "mahal" adds the neon sky, a camera that shakes on the beat and a big glowing
// box; "mahal_tunnel" stacks five ever smaller palaces. The post framebuffer is only scratch here.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "assets/shader.h"
#include "demo/demo_state.h"
#include "demo/scene_math.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include <cmath>
#include <epoxy/gl.h>
#include <functional>
#include <glm/glm.hpp>

static constexpr int kEchoCopies = 21;
static constexpr int kTunnelCopies = 5;

// "mahal": half a turn of hue for the smallest copy, none for the full-size one. The division in
// single precision, the products in double.
static float mahalHue(int i) {
    return float(double(float(i) / 20.0f) * 0.01 * 50.0);
}

// "mahal_tunnel": no hue for the smallest copy, 0.01 * "feed_hue" turns for the full-size one.
static float tunnelHue(int i, float feedHue) {
    return float(double(float(20 - i) / 20.0f) * 0.01 * double(feedHue));
}

// Copy i is s^i of full size, shifted by i * ("ovr_x", "ovr_y"); the smallest first, the full-size
// copy at the origin last and on top.
static void drawHueEchoes(ParamMap& params, const std::function<float(int)>& hueOfCopy) {
    Fbo& post = *demo::postFbo;
    const float s = params["tree_scale"];
    Shader& overlayHue = Canvaso::loadedShader("overlay_hue", "drawHueEchoes");
    overlayHue.use();
    overlayHue.applyParams(params);
    for (int i = kEchoCopies - 1; i >= 0; --i) {
        const float size = scenemath::integerPower(s, i);
        overlayHue.setUniform("overlayHue", hueOfCopy(i));
        Canvaso::drawOverlay(*post.texture(0), GL_ONE_MINUS_SRC_ALPHA, float(i) * params["ovr_x"],
                             float(i) * params["ovr_y"], size, size, 1.0f, "overlay_hue");
    }
}

// The palace is drawn alone over a cleared blue with zero alpha, so only the palace echoes.
static void beginPalacePass() {
    Fbo& post = *demo::postFbo;
    post.bind(GL_DRAW_FRAMEBUFFER);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    post.setViewport();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Back to the scene framebuffer for drawing, reading the palace picture.
static void beginEchoPass() {
    Fbo& scene = *demo::sceneFbo;
    scene.bind(GL_DRAW_FRAMEBUFFER);
    scene.setViewport();
    demo::postFbo->bind(GL_READ_FRAMEBUFFER);
}

// The shaken look-at target: a beat-driven offset that grows with the distance from the eye to the
// unshaken target (0, "t_height", 0) and vanishes when "p_camshake" is 0.
static glm::vec3 shakenTarget(ParamMap& params) {
    const double b = params["p_beat"];
    const double x = (std::pow(std::sin(4.0 * b) + 1.0, 1.5) - 0.5) * (0.2 * std::sin(1.4 * b) + 0.2);
    const double y = (std::pow(std::sin(3.11 * b) + 1.0, 1.3) - 0.5) * (0.2 * std::cos(2.31 * b) + 0.2);
    const float camShake = params["p_camshake"];
    const float shakeX = float(x) * camShake;
    const float shakeY = float(y) * camShake;
    const float camX = params["camx"], camY = params["camy"], camZ = params["camz"];
    const float targetHeight = params["t_height"];
    const float distance =
        std::sqrt((camY - targetHeight) * (camY - targetHeight) + camX * camX + camZ * camZ);
    return glm::vec3(shakeY * distance, targetHeight + shakeX * distance, std::sin(shakeX) * distance);
}

void sceneMahal(ParamMap& params, float, float) {
    // The sky draws with its program alone: no material is chosen for it.
    Shader& sky = Canvaso::loadedShader("sky", "sceneMahal");
    sky.use();
    const glm::vec3 eye(params["camx"], params["camy"], params["camz"]);
    useWindowPerspective(60.0f, 0.5f, 100.0f);
    Canvaso::lookAt(eye, shakenTarget(params));
    Canvaso::updateUniforms(sky);
    sky.applyParams(params);
    Canvaso::drawFullscreenQuad();

    beginPalacePass();

    Canvaso::pushIdentity();
    Canvaso::rotateY(params["spin"]);
    Canvaso::useMaterial(std::trunc(params["flip"]) != 0.0f ? "glow" : "mahal");
    useWindowPerspective(60.0f, 0.1f, 400.0f);

    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::drawModel("tajmahal");
    Canvaso::popMatrix();

    // The glowing box the palace fits in: 26 x 15 x 26 half-extents, standing on the ground.
    Canvaso::useMaterial("glow");
    Canvaso::pushMatrix();
    const float totalScale = params["totalscale"];
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::translate(0.0f, 15.0f, 0.0f);
    Canvaso::scale(glm::vec3(26.0f, 15.0f, 26.0f));
    Canvaso::drawModel("cube");
    Canvaso::popMatrix();

    beginEchoPass();
    drawHueEchoes(params, mahalHue);
}

void sceneMahalTunnel(ParamMap& params, float, float) {
    beginPalacePass();

    Canvaso::pushIdentity();
    Canvaso::rotateY(params["spin"]);
    Canvaso::useMaterial("mahal");
    useWindowPerspective(60.0f, 0.1f, 200.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));

    // The copies are seen from inside and below, so both sides of every face count.
    glDisable(GL_CULL_FACE);
    // Each lift is taken in the frame the copy before already shrank.
    const float moveUp = params["moveup"];
    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(10.0f, 10.0f, 10.0f));
    const float totalScale = params["totalscale"];
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::scale(glm::vec3(0.2f, 0.2f, 0.2f));
    Canvaso::drawModel("tajmahal");
    for (int copy = 1; copy < kTunnelCopies; ++copy) {
        Canvaso::translate(0.0f, moveUp, 0.0f);
        Canvaso::scale(glm::vec3(0.2f, 0.2f, 0.2f));
        Canvaso::drawModel("tajmahal");
    }
    Canvaso::popMatrix();
    glEnable(GL_CULL_FACE);

    beginEchoPass();
    const float feedHue = params["feed_hue"];
    drawHueEchoes(params, [feedHue](int i) { return tunnelHue(i, feedHue); });
}

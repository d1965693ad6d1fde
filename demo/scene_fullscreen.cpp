// Scene "fullscreen_effu": a neon sky, then a chain of nested donuts bouncing on the beat (each half
// the size of the one before, each with its own highlight colour) and a ring of four pillars drawn
// into the post framebuffer, stamped 21 times over the sky as ever smaller, ever further shifted
// copies. The post framebuffer is only scratch here. No state between frames.
#include "demo/scenes.h"

#include "assets/shader.h"
#include "demo/echoes.h"
#include "demo/sky.h"
#include "render/canvaso.h"
#include "sync/param_caps.h"

#include <cmath>
#include <glm/glm.hpp>

static constexpr double kPi = 3.14159265358979323846;
static constexpr int kPillarCount = 4;
// Each donut is half the size of the one before, so past a few dozen they are far below a pixel;
// the show chains at most 7.
static constexpr int32_t kMaxDonutChain = 64;

// Donut i's highlight: the products in single precision, the sums and remainders in double.
static void setDonutHighlight(Shader& donitsi, int i) {
    const float green = float(std::fmod(double(0.5f * float(i)) + 0.13, 1.0));
    const float blue = float(std::fmod(double(0.2f * float(i)) + 0.6, 1.0));
    donitsi.setUniform("specularColor", glm::vec4(0.63514f, green, blue, 1.0f));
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

    Shader& donitsi = Canvaso::materialShader();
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

// The donuts and pillars alone on a cleared transparent black, echoed over the sky. The map's cut size
// is overridden so no track can band the echoes.
void sceneFullscreenEffu(const Frame& frame) {
    ParamMap& params = frame.params;
    Canvaso::useMaterial("sky");
    drawSky(frame, glm::vec3(params["camx"], params["camy"], params["camz"]),
            glm::vec3(0.0f, params["t_height"], 0.0f), 0.1f);
    Canvaso::drawThroughScratch(
        *frame.targets.post, *frame.targets.scene, glm::vec4(0.0f, 0.0f, 0.0f, 0.0f),
        [&] {
            drawDonutChain(params);
            drawPillars(params);
        },
        [&](const Texture& picture) {
            // The echoes are never cut: the uncut card program gives the same pixels for less.
            Canvaso::applyProgram("overlay_uncut", params);
            stampEchoes(params, picture, "overlay_uncut");
        });
}

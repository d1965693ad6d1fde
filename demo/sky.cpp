// The sky pass: the program in use first, then its camera, then the quad, as the scenes need it. The
// screen is split at the horizon between two cheaper forms of the program where that is exact.
#include "demo/sky.h"

#include "assets/shader.h"
#include "demo/scene_camera.h"
#include "render/camera.h"

#include <functional>

static constexpr float kSkyFovDegrees = 60.0f;
static constexpr float kSkyFarPlane = 100.0f;
// Where the screen is split between "sky_upper" and "sky_lower": the row whose view ray rises this
// much per unit of forward, so its pixels point 0.0085 to 0.011 above the horizon. The grid lies
// below -0.002 and the stars above 0.02, so each part keeps the pixels it leaves out of its program
// for any row spacing up to kCoarsestRowStep.
static constexpr float kSplitRise = 0.011f;
static constexpr float kCoarsestRowStep = 0.004f;

// The device y of the row that splits the sky, or nothing where the screen's rows are too coarse to
// split it safely or the camera looks (almost) straight up or down.
static bool skySplit(const Camera& camera, float& splitY) {
    const glm::vec3 forward = camera.dir;
    const glm::vec3 side = glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    if (glm::length(side) <= 1e-4f) return false;
    const glm::vec3 up = glm::cross(glm::normalize(side), forward);
    // The view ray's rise is forward.y + up.y * y * tanHalfY at device y (the side vector is level).
    const float risePerY = up.y / camera.projection[1][1];
    if (!(risePerY > 1e-4f) || 2.0f * risePerY / camera.height > kCoarsestRowStep) return false;
    splitY = (kSplitRise - forward.y) / risePerY;
    return true;
}

static constexpr int kPictureUnit = 0;

// The sky's parts by the programs named `whole`, `upper` and `lower`, each given `prepare` once it is
// in use.
static void drawSkyParts(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane,
                         Canvaso::DepthLimit depthLimit, const char* whole, const char* upper,
                         const char* lower, const std::function<void(Shader&)>& prepare) {
    const auto drawPart = [&](const char* program, float y0, float y1) {
        if (y1 <= -1.0f || y0 >= 1.0f) return;
        Shader& sky = Canvaso::useProgram(program);
        if (prepare) prepare(sky);
        Canvaso::lookAt(eye, target); // each program takes the camera's uniforms afresh
        Canvaso::limitDrawingTo(-1.0f, y0, 1.0f, y1);
        // The sky writes alpha 1 everywhere over a cleared target: nothing of the target shows through.
        Canvaso::drawFullscreenPass(sky, frame.params, Canvaso::Blend::Off, depthLimit);
        Canvaso::drawEverywhere();
    };
    useWindowPerspective(frame, kSkyFovDegrees, nearPlane, kSkyFarPlane);
    Canvaso::lookAt(eye, target);
    float splitY = 0.0f;
    if (!skySplit(*Canvaso::sceneCamera, splitY)) {
        drawPart(whole, -1.0f, 1.0f);
        return;
    }
    drawPart(upper, splitY, 1.0f);
    drawPart(lower, -1.0f, splitY);
}

void drawSky(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane,
             Canvaso::DepthLimit depthLimit) {
    drawSkyParts(frame, eye, target, nearPlane, depthLimit, "sky", "sky_upper", "sky_lower", {});
}

void drawSkyUnderPicture(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane,
                         const Texture& picture) {
    drawSkyParts(frame, eye, target, nearPlane, Canvaso::DepthLimit::None, "sky_laid", "sky_upper_laid",
                 "sky_lower_laid",
                 [&](Shader& sky) { Canvaso::bindTexture(sky, "picture", kPictureUnit, picture); });
}

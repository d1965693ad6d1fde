// The sky pass: the program in use first, then its camera, then the quad, as the scenes need it.
#include "demo/sky.h"

#include "assets/shader.h"
#include "demo/scene_camera.h"
#include "render/canvaso.h"

static constexpr float kSkyFovDegrees = 60.0f;
static constexpr float kSkyFarPlane = 100.0f;

void drawSky(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane) {
    Shader& sky = Canvaso::useProgram("sky");
    useWindowPerspective(frame, kSkyFovDegrees, nearPlane, kSkyFarPlane);
    Canvaso::lookAt(eye, target);
    Canvaso::updateUniforms(sky);
    sky.applyParams(frame.params);
    // The sky writes alpha 1 everywhere over a cleared target: nothing of the target shows through.
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

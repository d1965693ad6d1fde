// Scene "final": two full-frame picture layers, the second added over the first with twice the
// horizontal shift so they slide against each other, and the gold logo turning in front of them with
// the beat-driven wobble of scene "raymarched". No state between frames.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "demo/demo_state.h"
#include "demo/scene_math.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

static constexpr float kHalfTurn = 3.14159265358979323846f;
static constexpr float kBackLayerScale = 1.09375f;
static constexpr float kFrontLayerScale = 1.1f;

static void drawBackgroundLayers(ParamMap& params) {
    const float alpha = params["ovr_alpha"];
    Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg", "sceneFinal"), GL_ONE_MINUS_SRC_ALPHA,
                         params["ovr_x"], params["ovr_y"], kBackLayerScale, kBackLayerScale, alpha,
                         "overlay");
    Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg2", "sceneFinal"), GL_ONE, 2.0f * params["ovr_x"],
                         params["ovr_y"], kFrontLayerScale, kFrontLayerScale, alpha, "overlay");
}

void sceneFinal(ParamMap& params, float, float) {
    drawBackgroundLayers(params);

    Canvaso::pushIdentity();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    demo::sceneFbo->bind(GL_FRAMEBUFFER);
    glDisable(GL_BLEND);

    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::rotateY(scenemath::beatWobbleAngle(params["spin"], params["tun_rot"], params["p_beat"]));

    useWindowPerspective(60.0f, 0.1f, 200.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));

    Canvaso::pushMatrix();
    Canvaso::useMaterial("gold");
    Canvaso::scale(glm::vec3(0.7f, 0.7f, 0.7f));
    Canvaso::rotateY(params["spin2"]);
    Canvaso::rotateX(kHalfTurn / 2.0f); // the logo mesh lies flat; a quarter turn stands it up
    Canvaso::drawMesh(&Canvaso::loadedMesh("mokvart", "sceneFinal"), 1, GL_TRIANGLES);

    Canvaso::popMatrix();
    Canvaso::popMatrix();
}

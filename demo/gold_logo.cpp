// The logo stage and the logo draw, in the order both scenes need them.
#include "demo/gold_logo.h"

#include "demo/scene_camera.h"
#include "demo/scene_math.h"
#include "render/canvaso.h"

#include <glm/glm.hpp>

static constexpr float kHalfTurn = 3.14159265358979323846f;

void beginLogoStage(const Frame& frame) {
    ParamMap& params = frame.params;
    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::rotateY(demo::beatWobbleAngle(params["spin"], params["tun_rot"], params["p_beat"]));
    useWindowPerspective(frame, 60.0f, 0.1f, 200.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));
}

void drawGoldLogo(ParamMap& params) {
    Canvaso::pushMatrix();
    Canvaso::useMaterial("gold");
    Canvaso::scale(glm::vec3(0.7f, 0.7f, 0.7f));
    Canvaso::rotateY(params["spin2"]);
    Canvaso::rotateX(kHalfTurn / 2.0f); // the logo mesh lies flat; a quarter turn stands it up
    Canvaso::drawModel("mokvart");
    Canvaso::popMatrix();
}

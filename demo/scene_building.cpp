// Scene "building_effu": a twisting tower of 50 stacked "building" segments seen from a camera the
// timeline drives, wrapped in two additive nebula chains and two light ribbons. No state between
// frames; it leaves additive blending on and depth writes off for frame composition to reset.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "render/canvaso.h"

#include <glm/glm.hpp>

static constexpr int kTowerSegments = 50;

void sceneBuildingEffu(const Frame& frame) {
    ParamMap& params = frame.params;
    // A red sky behind the tower.
    Canvaso::clear(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    Canvaso::setDepthWrite(true);
    Canvaso::setDepthTest(true);

    Canvaso::pushIdentity();
    Canvaso::pushMatrix();
    Canvaso::rotate(params["spin"], 0.0f, 1.0f, 0.0f);

    Canvaso::useMaterial("walls");
    useWindowPerspective(frame, 70.0f, 0.1f, 400.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));

    // Segment k stands at -50 + k * "tun_gap", turned by k * "tun_rot"; both are read on every pass.
    Canvaso::translate(0.0f, -50.0f, 0.0f);
    for (int k = 0; k < kTowerSegments; ++k) {
        Canvaso::drawModel("building");
        Canvaso::translate(0.0f, params["tun_gap"], 0.0f);
        Canvaso::rotate(params["tun_rot"], 0.0f, 1.0f, 0.0f);
    }
    Canvaso::popMatrix();

    Canvaso::scale(glm::vec3(1.0f, 1.5f, 1.0f));
    Canvaso::scale(glm::vec3(3.0f, 3.0f, 3.0f));
    Canvaso::pushMatrix();

    Canvaso::setBlend(Canvaso::Blend::Additive);
    Canvaso::setDepthWrite(false);

    Canvaso::useMaterial("nebula3");
    params["nebula_size"] = 2.0f;
    params["p_neb_structs"] = 0.7f;
    beginNebulaLayers(frame);
    drawNebulaChain(params);

    // Popping drops what the first chain left on the top; the second chain starts from the scales.
    Canvaso::popMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::translate(0.0f, 30.0f, 0.0f);
    drawNebulaChain(params);
    addNebulaLayers(frame);

    // Back to the frame's own matrix: the ribbons ignore "spin" and the scene's scales.
    Canvaso::popMatrix();

    // The ribbon is a thin strip seen from both sides.
    Canvaso::setCulling(false);
    Canvaso::useMaterial("ribbon");
    Canvaso::drawModel("ribbon");
    Canvaso::translate(0.0f, 30.0f, 0.0f);
    Canvaso::drawModel("ribbon");
    Canvaso::setCulling(true);
}

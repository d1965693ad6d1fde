// Scene "lopetus", back to front: a giant turning gold donut without depth writes, a frozen star field,
// two nebulae, a camera dollying out with time, a chain of fifteen nebulae along a tumbling path, and
// three light ribbons, the last one running a second behind. No state between frames; it leaves four
// matrices on the stack and additive blending on for frame composition to reset.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "assets/shader.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include <glm/glm.hpp>

// The nebula target cleared for the layers. Without depth tests in this scene its depth is never
// read, so the scene's depth is not brought down to it as beginNebulaLayers does.
static void startNebulaLayersUntested(const Frame& frame) {
    if (!frame.targets.nebula) return;
    Canvaso::beginPass(*frame.targets.nebula);
    Canvaso::clearColourOnly(glm::vec4(0.0f));
}

void sceneLopetus(const Frame& frame) {
    ParamMap& params = frame.params;
    // The frame arrives cleared to black.
    Canvaso::setClearColor(glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));
    Canvaso::setDepthWrite(true);
    Canvaso::setDepthTest(true);

    // A, then B (a copy of A), then C; nothing below writes depth. So every depth test until the end
    // would pass against the cleared buffer: it is skipped, which spares a depth read per pixel drawn.
    Canvaso::pushIdentity();
    Canvaso::setDepthWrite(false);
    Canvaso::setDepthTest(false);
    Canvaso::pushMatrix();
    Canvaso::pushIdentity();

    // Background donut, on D.
    Canvaso::useMaterial("gold2");
    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(525.3f, 525.3f, 525.3f));
    Canvaso::rotate(0.3f * params["spin"], 0.0f, 1.0f, 0.0f);
    Canvaso::rotate(0.25f * params["spin"], 1.0f, 0.0f, 0.0f);
    Canvaso::drawModel("donut");
    Canvaso::popMatrix();

    // Stars on C, drawn as if the time were 0 so they hold still; the time is restored exactly.
    Canvaso::rotate(0.3f * params["spin"], 0.0f, 1.0f, 0.0f);
    Canvaso::rotate(0.25f * params["spin"], 1.0f, 0.0f, 0.0f);
    Canvaso::scale(glm::vec3(0.5f, 0.5f, 0.5f));
    const float time = params["p_time"];
    params["p_time"] = 0.0f;
    drawStars(params);
    params["p_time"] = time;
    Canvaso::popMatrix();

    // A nebula under B, with "nebula_size" as its track gives it.
    Canvaso::useMaterial("nebula4");
    startNebulaLayersUntested(frame);
    drawNebula(params);

    // B turns on the beat and sinks with time; a sixty-layer nebula.
    Canvaso::rotate(0.2f * params["p_beat"], 0.0f, 1.0f, 0.0f);
    Canvaso::rotate(float(-0.8 * double(params["spin"])), 0.0f, 1.0f, 0.0f);
    Canvaso::translate(0.0f, float(-1.0 - 0.15 * double(params["p_time"])), 0.0f);
    params["nebula_size"] = 60.0f;
    Canvaso::useMaterial("nebula");
    drawNebula(params);

    // E: the chain and the ribbons, turning on the beat.
    Canvaso::pushIdentity();
    Canvaso::rotate(0.2f * params["p_beat"], 0.0f, 1.0f, 0.0f);
    const float totalScale = params["totalscale"];
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));

    // The eye starts at the origin and moves out towards ("camx", "camy", "camz") as time runs.
    useWindowPerspective(frame, 60.0f, 0.1f, 1000.0f);
    const float z = 1.0f - 1.0f / (1.0f + 0.01f * params["p_time"]);
    Canvaso::lookAt(glm::vec3(z * params["camx"], z * params["camy"], z * params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));

    // The chain: fifteen clouds of three layers.
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::useMaterial("nebula2");
    params["nebula_size"] = 3.0f;
    params["p_neb_structs"] = 0.2f;

    // The chain leaves its turns on E, which places the ribbons.
    drawNebulaChain(params);
    addNebulaLayers(frame);

    // Two ribbons under the same matrix add up; the third runs one second behind.
    Canvaso::setCulling(false);
    Canvaso::useMaterial("ribbon_end");
    Canvaso::drawModel("ribbon");
    Canvaso::drawModel("ribbon");
    Canvaso::translate(0.0f, 1.0f, 0.0f);
    Canvaso::rotate(0.5f, 0.0f, 1.0f, 0.0f);
    Canvaso::rotate(0.1f, 1.0f, 0.0f, 0.0f);
    Canvaso::materialShader().setUniform("p_time", params["p_time"] - 1.0f);
    Canvaso::drawModel("ribbon");
    Canvaso::setCulling(true);
    Canvaso::setDepthTest(true);
}

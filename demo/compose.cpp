// One frame: scene, overlays, post-processing, in that order, on the framebuffers demo
// initialisation made. Which scene runs is decided by the shared selection rule; this unit neither
// presents the picture nor keeps anything between frames but the time of the frame being composed.
#include "demo/compose.h"

#include "demo/demo_state.h"
#include "demo/overlays.h"
#include "demo/post_process.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "sync/scene.h"

#include <glm/glm.hpp>

static constexpr float kSecondSceneArgument = 1.0f;

// The scene table's callbacks build their Frame with makeFrame, which takes the time from here.
static FrameTime composingTime;

Frame makeFrame(ParamMap& params, float t, float one) {
    const DemoTargets targets{demo::sceneFbo, demo::postFbo,   demo::bloomFbo1, demo::bloomFbo2,
                              demo::glowFbo,  demo::encodeFbo, demo::nebulaFbo};
    return Frame{params, t, one, composingTime, targets, demo::pictureWidth, demo::pictureHeight};
}

void beginSceneFrame() {
    Canvaso::beginPass(*demo::sceneFbo);
    Canvaso::clear(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    Canvaso::setDepthTest(true);
    Canvaso::setCulling(true);
    // Whatever the previous frame's scene left on the stack, this one starts from one identity.
    Canvaso::model->clear();
    Canvaso::pushIdentity();
}

void composeFrame(ParamMap& params, const FrameTime& time) {
    composingTime = time;
    const size_t index = selectSceneIndex(params["effect"], sceneTable.size());
    // A copy, so the call works on a record nothing can change under it.
    const Scene scene = sceneTable[index];
    beginSceneFrame();
    const Frame frame = makeFrame(params, params["t"], kSecondSceneArgument);
    scene.callback(frame.params, frame.t, frame.one);
    drawOverlays(frame);
    postProcess(frame);
}

void composeFrame(ParamMap& params) {
    composeFrame(params, FrameTime{});
}

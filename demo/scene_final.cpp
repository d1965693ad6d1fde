// Scene "final": two full-frame picture layers, the second added over the first with twice the
// horizontal shift so they slide against each other, and the gold logo turning in front of them with
// the beat-driven wobble of scene "raymarched". No state between frames.
#include "demo/scenes.h"

#include "demo/gold_logo.h"
#include "render/canvaso.h"

#include <glm/glm.hpp>

static constexpr float kBackLayerScale = 1.09375f;
static constexpr float kFrontLayerScale = 1.1f;

static void drawBackgroundLayers(ParamMap& params) {
    const float alpha = params["ovr_alpha"];
    Canvaso::OverlayPlacement back;
    back.x = params["ovr_x"];
    back.y = params["ovr_y"];
    back.scaleX = back.scaleY = kBackLayerScale;
    back.alpha = alpha;
    Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg", "sceneFinal"), back, "overlay");
    Canvaso::OverlayPlacement front;
    front.x = 2.0f * params["ovr_x"];
    front.y = params["ovr_y"];
    front.scaleX = front.scaleY = kFrontLayerScale;
    front.alpha = alpha;
    front.additive = true;
    Canvaso::drawOverlay(Canvaso::loadedTexture("bigbg2", "sceneFinal"), front, "overlay");
}

void sceneFinal(const Frame& frame) {
    ParamMap& params = frame.params;
    drawBackgroundLayers(params);

    Canvaso::pushIdentity();
    Canvaso::setDepthWrite(true);
    Canvaso::setDepthTest(true);
    Canvaso::beginPass(*frame.targets.scene);
    Canvaso::setBlend(Canvaso::Blend::Off);

    beginLogoStage(frame);
    drawGoldLogo(params);
    Canvaso::popMatrix();
}

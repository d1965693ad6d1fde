// Scene "final": two full-frame picture layers, the second added over the first with twice the
// horizontal shift so they slide against each other, and the gold logo turning in front of them with
// the beat-driven wobble of scene "raymarched". No state between frames. The layers are drawn in one
// pass that reads both pictures, unless a cut bands them.
#include "demo/scenes.h"

#include "assets/shader.h"
#include "demo/gold_logo.h"
#include "demo/overlays.h"
#include "render/canvaso.h"

#include <glm/glm.hpp>

static constexpr float kBackLayerScale = 1.09375f;
static constexpr float kFrontLayerScale = 1.1f;

// Where a layer placed by `placement` reads its texture at target uv (0..1 across the frame): at
// uv * x + (y, z). The placement's scales are equal.
static glm::vec4 layerPlace(const Canvaso::OverlayPlacement& placement) {
    const float scale = placement.scaleX;
    return glm::vec4(1.0f / scale, 0.5f - (1.0f + placement.x) / (2.0f * scale),
                     0.5f - (1.0f + placement.y) / (2.0f * scale), 0.0f);
}

static void drawBackgroundLayers(ParamMap& params) {
    const float alpha = params["ovr_alpha"];
    Canvaso::OverlayPlacement back;
    back.x = params["ovr_x"];
    back.y = params["ovr_y"];
    back.scaleX = back.scaleY = kBackLayerScale;
    back.alpha = alpha;
    Canvaso::OverlayPlacement front;
    front.x = 2.0f * params["ovr_x"];
    front.y = params["ovr_y"];
    front.scaleX = front.scaleY = kFrontLayerScale;
    front.alpha = alpha;
    front.additive = true;
    // Both programs read level 0 only: from the pictures' linear copies, the same pixels for less.
    const Texture& backTexture = linearPicture(Canvaso::loadedTexture("bigbg", "sceneFinal"));
    const Texture& frontTexture = linearPicture(Canvaso::loadedTexture("bigbg2", "sceneFinal"));
    // A cut ("p_ovr_y_cut_size") bands each layer in program "overlay": then they go one by one.
    if (params["p_ovr_y_cut_size"] != 0.0f) {
        Canvaso::drawOverlay(backTexture, back, "overlay");
        Canvaso::drawOverlay(frontTexture, front, "overlay");
        return;
    }
    // Both over the frame's black clear in one unblended pass, the same sum.
    Shader& layers = Canvaso::useProgram("overlay_layers");
    Canvaso::bindTexture(layers, "backTex", 0, backTexture);
    Canvaso::bindTexture(layers, "frontTex", 1, frontTexture);
    layers.setUniform("backPlace", layerPlace(back));
    layers.setUniform("frontPlace", layerPlace(front));
    layers.setUniform("overlayAlpha", alpha);
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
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

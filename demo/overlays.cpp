// The overlay card of the frame, chosen, placed and blended from five parameters and drawn with the
// renderer's overlay operation and program "overlay". Keeps nothing between frames.
#include "demo/overlays.h"

#include "assets/shader.h"
#include "demo/show_names.h"
#include "render/canvaso.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <iterator>

static constexpr const char* kOverlayProgram = "overlay";
static constexpr const char* kUser = "drawOverlays";

void drawOverlays(ParamMap& params) {
    const int32_t index = truncateParam(params["overlay"]);
    if (index < 0) return;
    if (index >= int32_t(demo::kOverlayCardCount)) return;

    Shader& overlay = Canvaso::loadedShader(kOverlayProgram, kUser);
    overlay.use();
    overlay.applyParams(params);
    const bool additive = params["ovr_additive"] == 1.0f;
    const Texture& card = Canvaso::loadedTexture(demo::kOverlayCards[index], kUser);
    const float alpha = params["ovr_alpha"];
    const float y = params["ovr_y"];
    const float x = params["ovr_x"];
    Canvaso::drawOverlay(card, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, x, y, 1.0f, 1.0f, alpha,
                         kOverlayProgram);
}

// The echo stamp: 21 overlays of one picture shrinking geometrically. Keeps nothing between calls.
#include "demo/echoes.h"

#include "demo/scene_math.h"
#include "render/canvaso.h"

static constexpr int kEchoCopies = 21;

void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy) {
    const float shrink = params["tree_scale"];
    for (int i = kEchoCopies - 1; i >= 0; --i) {
        const float size = demo::integerPower(shrink, i);
        if (beforeCopy) beforeCopy(i);
        Canvaso::OverlayPlacement copy;
        copy.x = float(i) * params["ovr_x"];
        copy.y = float(i) * params["ovr_y"];
        copy.scaleX = size;
        copy.scaleY = size;
        Canvaso::drawOverlay(picture, copy, programName);
    }
}

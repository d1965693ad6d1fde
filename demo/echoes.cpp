// The echo stamp: 21 overlays of one picture shrinking geometrically. Keeps nothing between calls.
// Each copy is drawn only over the part of the picture that has anything in it: a texel of alpha 0
// blends to nothing, yet every copy would pay for it, and the pictures echoed are mostly empty.
#include "demo/echoes.h"

#include "demo/scene_math.h"
#include "render/canvaso.h"
#include "render/readback.h"

static constexpr int kEchoCopies = 21;

void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy, bool opaqueWhereDepthDrawn) {
    const float shrink = params["tree_scale"];
    const Canvaso::TexelRect covered = Canvaso::coveredTexels(picture);
    for (int i = kEchoCopies - 1; i >= 0; --i) {
        const float size = demo::integerPower(shrink, i);
        if (beforeCopy) beforeCopy(i);
        Canvaso::OverlayPlacement copy;
        copy.x = float(i) * params["ovr_x"];
        copy.y = float(i) * params["ovr_y"];
        copy.scaleX = size;
        copy.scaleY = size;
        // Under the full-size copy's opaque pixels nothing below shows, and the full-size copy, laid
        // pixel on texel, changes nothing anywhere else: it only replaces those pixels.
        if (opaqueWhereDepthDrawn) {
            copy.depthLimit = i > 0 ? Canvaso::DepthLimit::Undrawn : Canvaso::DepthLimit::Drawn;
            copy.replaces = i == 0;
        }
        Canvaso::limitDrawingToOverlay(covered, copy);
        Canvaso::drawOverlay(picture, copy, programName);
    }
    Canvaso::drawEverywhere();
}

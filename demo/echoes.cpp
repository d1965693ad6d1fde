// The echo stamp: 21 overlays of one picture shrinking geometrically. Keeps nothing between calls.
// Each copy is drawn only over the part of the picture that has anything in it: a texel of alpha 0
// blends to nothing, yet every copy would pay for it, and the pictures echoed are mostly empty.
#include "demo/echoes.h"

#include "demo/scene_math.h"
#include "render/canvaso.h"
#include "render/readback.h"

#include <algorithm>

static constexpr int kEchoCopies = 21;

// The covered part of the picture in quad coordinates (-1..1 across the picture), grown by a texel
// each way: a filtered read reaches the texels next to its point.
struct CoveredPart {
    bool blank = true;
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
};

static CoveredPart coveredPartOf(const Texture& picture) {
    const Canvaso::TexelRect covered = Canvaso::coveredTexels(picture);
    int32_t width = 0, height = 0;
    Canvaso::textureSize(picture, width, height);
    CoveredPart part;
    part.blank = covered.empty();
    part.left = 2.0f * float(covered.x0 - 1) / float(width) - 1.0f;
    part.right = 2.0f * float(covered.x1 + 1) / float(width) - 1.0f;
    part.bottom = 2.0f * float(covered.y0 - 1) / float(height) - 1.0f;
    part.top = 2.0f * float(covered.y1 + 1) / float(height) - 1.0f;
    return part;
}

// Lets only the pixels that copy `copy` of the covered part meets be drawn (none for a blank picture).
static void limitToCopy(const CoveredPart& part, const Canvaso::OverlayPlacement& copy) {
    if (part.blank) {
        Canvaso::limitDrawingTo(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const float x0 = copy.x + copy.scaleX * part.left, x1 = copy.x + copy.scaleX * part.right;
    const float y0 = copy.y + copy.scaleY * part.bottom, y1 = copy.y + copy.scaleY * part.top;
    Canvaso::limitDrawingTo(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy) {
    const float shrink = params["tree_scale"];
    const CoveredPart part = coveredPartOf(picture);
    for (int i = kEchoCopies - 1; i >= 0; --i) {
        const float size = demo::integerPower(shrink, i);
        if (beforeCopy) beforeCopy(i);
        Canvaso::OverlayPlacement copy;
        copy.x = float(i) * params["ovr_x"];
        copy.y = float(i) * params["ovr_y"];
        copy.scaleX = size;
        copy.scaleY = size;
        limitToCopy(part, copy);
        Canvaso::drawOverlay(picture, copy, programName);
    }
    Canvaso::drawEverywhere();
}

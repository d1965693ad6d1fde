// The echo stamp: 21 overlays of one picture shrinking geometrically. Keeps nothing between calls.
// Each copy is drawn only over the part of the picture that has anything in it: a texel of alpha 0
// blends to nothing, yet every copy would pay for it, and the pictures echoed are mostly empty.
#include "demo/echoes.h"

#include "demo/scene_math.h"
#include "render/canvaso.h"
#include "render/readback.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

static constexpr int kEchoCopies = 21;
// Texels (and pixels) on a side of the cells the picture is judged in when it is the target's size.
static constexpr int32_t kCellTexels = 32;
// Gaps of up to this many cells between cells to draw are drawn too: a draw of its own costs more.
static constexpr int32_t kBridgedCells = 4;

namespace {

// Whether any texel of columns x0..x1-1, rows y0..y1-1 of the picture may have alpha above 0, judged
// by whole cells (so it may answer yes for a rectangle that only shares a cell with a covered texel);
// the rectangle wraps round the edges of the cell grid, as a repeating texture's filter does.
bool anyInCells(const Canvaso::CoveredCounts& some, int32_t cell, int64_t x0, int64_t y0, int64_t x1,
                int64_t y1) {
    if (x1 <= x0 || y1 <= y0) return false;
    // Cells are whole, so wrapping the texels at the grid's edge is wrapping the cells they fall in.
    const auto cellBelow = [cell](int64_t texel) {
        return texel >= 0 ? texel / cell : -((-texel + cell - 1) / cell);
    };
    const auto cellAbove = [&](int64_t texel) { return cellBelow(texel + cell - 1); };
    return some.anyWrapped(cellBelow(x0), cellBelow(y0), cellAbove(x1), cellAbove(y1));
}

// The texels a pixel span first..end-1 of a picture-sized target reads through a copy placed at
// `offset` with `scale` along an axis of `size`, kept to the copy's own span (no other pixel is drawn).
std::pair<int64_t, int64_t> texelsUnder(int32_t first, int32_t end, int32_t size, float offset, float scale) {
    const auto texel = [&](int32_t pixel) {
        const double device = 2.0 * double(pixel) / double(size) - 1.0;
        return ((device - double(offset)) / double(scale) + 1.0) * 0.5 * double(size);
    };
    double a = texel(first), b = texel(end);
    // A copy of no size (0 / 0) or placed at no finite place: judge it over the whole picture.
    if (std::isnan(a) || std::isnan(b)) return {0, size};
    if (a > b) std::swap(a, b);
    a = std::clamp(a, 0.0, double(size));
    b = std::clamp(b, 0.0, double(size));
    return {int64_t(std::floor(a)), int64_t(std::ceil(b))};
}

// The cells of the target (the picture's size) that a copy placed by `placement` can change, as
// rectangles that share no pixel, with short gaps between them drawn too: for the full-size copy the
// cells holding pixels it replaces (texels of alpha above 0, laid pixel on texel); for the others the
// cells not wholly under those pixels whose texels (with the filter's reach) hold anything.
std::vector<Canvaso::TexelRect> cellsToDraw(const Canvaso::AlphaCells& cells,
                                            const Canvaso::CoveredCounts& some,
                                            const Canvaso::OverlayPlacement& placement, bool fullSize) {
    const int32_t width = cells.covered.textureWidth, height = cells.covered.textureHeight;
    const int32_t reach = Canvaso::overlayTexelReach(width, height, placement);
    return Canvaso::cellRectangles(width, height, cells.cell, kBridgedCells, [&](int32_t cx, int32_t cy) {
        const int32_t y0 = cy * cells.cell, y1 = std::min(y0 + cells.cell, height);
        const auto [ty0, ty1] = texelsUnder(y0, y1, height, placement.y, placement.scaleY);
        if (ty1 <= ty0) return false;
        const size_t cell = size_t(cy) * size_t(cells.columns) + size_t(cx);
        if (fullSize) return cells.some[cell] != 0;
        if (cells.all[cell]) return false;
        const int32_t x0 = cx * cells.cell, x1 = std::min(x0 + cells.cell, width);
        const auto [tx0, tx1] = texelsUnder(x0, x1, width, placement.x, placement.scaleX);
        return tx1 > tx0 && anyInCells(some, cells.cell, tx0 - reach, ty0 - reach, tx1 + reach, ty1 + reach);
    });
}

} // namespace

void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy, bool opaqueWhereDepthDrawn,
                 bool fullSizeLaid) {
    const float shrink = params["tree_scale"];
    const Canvaso::AlphaCells cells = Canvaso::alphaCells(picture, kCellTexels);
    const Canvaso::CoveredCounts some(cells.some, cells.columns, cells.rows);
    const int last = opaqueWhereDepthDrawn && fullSizeLaid ? 1 : 0;
    for (int i = kEchoCopies - 1; i >= last; --i) {
        const float size = demo::integerPower(shrink, i);
        if (beforeCopy) beforeCopy(i);
        Canvaso::OverlayPlacement copy;
        copy.x = float(i) * params["ovr_x"];
        copy.y = float(i) * params["ovr_y"];
        copy.scaleX = size;
        copy.scaleY = size;
        if (opaqueWhereDepthDrawn) {
            // Under the full-size copy's opaque pixels nothing below shows, and the full-size copy,
            // laid pixel on texel, changes nothing anywhere else: it only replaces those pixels.
            copy.depthLimit = i > 0 ? Canvaso::DepthLimit::Undrawn : Canvaso::DepthLimit::Drawn;
            copy.replaces = i == 0;
        }
        if (!opaqueWhereDepthDrawn) {
            Canvaso::limitDrawingToOverlay(cells.covered, copy);
            Canvaso::drawOverlay(picture, copy, programName);
            continue;
        }
        for (const Canvaso::TexelRect& rect : cellsToDraw(cells, some, copy, i == 0)) {
            Canvaso::limitDrawingToPixels(rect.x0, rect.y0, rect.x1, rect.y1);
            Canvaso::drawOverlay(picture, copy, programName);
        }
    }
    Canvaso::drawEverywhere();
}

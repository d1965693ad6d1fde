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

// Counts of cells with something in them over every rectangle of cells from the origin, so whether
// any texel of a rectangle of the picture has alpha above 0 is a few reads (whole cells, so it may
// answer yes for a rectangle that only shares a cell with a covered texel).
class SomeInCells {
public:
    explicit SomeInCells(const Canvaso::AlphaCells& cells)
        : cells(cells), sums(size_t(cells.columns + 1) * size_t(cells.rows + 1), 0) {
        for (int32_t y = 0; y < cells.rows; ++y)
            for (int32_t x = 0; x < cells.columns; ++x)
                at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) +
                                   cells.some[size_t(y) * size_t(cells.columns) + size_t(x)];
    }

    // Texels x0..x1-1 of rows y0..y1-1, wrapping round the edges as a repeating texture's filter does.
    bool any(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        const int64_t width = int64_t(cells.columns) * cells.cell, height = int64_t(cells.rows) * cells.cell;
        for (const auto& [xa, xb] : wrapped(x0, x1, width))
            for (const auto& [ya, yb] : wrapped(y0, y1, height)) {
                const int32_t cx0 = int32_t(xa / cells.cell),
                              cx1 = int32_t((xb + cells.cell - 1) / cells.cell);
                const int32_t cy0 = int32_t(ya / cells.cell),
                              cy1 = int32_t((yb + cells.cell - 1) / cells.cell);
                if (at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0) > 0) return true;
            }
        return false;
    }

private:
    using Span = std::pair<int64_t, int64_t>;
    static std::vector<Span> wrapped(int64_t first, int64_t end, int64_t size) {
        if (end <= first) return {};
        if (end - first >= size) return {{0, size}};
        std::vector<Span> spans;
        if (first < 0) spans.push_back({first + size, size});
        if (end > size) spans.push_back({0, end - size});
        const int64_t a = std::max<int64_t>(first, 0), b = std::min(end, size);
        if (b > a) spans.push_back({a, b});
        return spans;
    }
    int32_t& at(int32_t x, int32_t y) { return sums[size_t(y) * size_t(cells.columns + 1) + size_t(x)]; }
    int32_t at(int32_t x, int32_t y) const { return sums[size_t(y) * size_t(cells.columns + 1) + size_t(x)]; }

    const Canvaso::AlphaCells& cells;
    std::vector<int32_t> sums;
};

struct PixelRect {
    int32_t x0, y0, x1, y1;
};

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
std::vector<PixelRect> cellsToDraw(const Canvaso::AlphaCells& cells, const SomeInCells& some,
                                   const Canvaso::OverlayPlacement& placement, bool fullSize) {
    const int32_t width = cells.covered.textureWidth, height = cells.covered.textureHeight;
    const int32_t reach = Canvaso::overlayTexelReach(width, height, placement);
    std::vector<PixelRect> rects;
    std::vector<std::pair<int32_t, int32_t>> runs, previousRuns;
    size_t previousFirst = 0;
    for (int32_t cy = 0; cy < cells.rows; ++cy) {
        const int32_t y0 = cy * cells.cell, y1 = std::min(y0 + cells.cell, height);
        const auto [ty0, ty1] = texelsUnder(y0, y1, height, placement.y, placement.scaleY);
        runs.clear();
        if (ty1 > ty0)
            for (int32_t cx = 0; cx < cells.columns; ++cx) {
                const size_t cell = size_t(cy) * size_t(cells.columns) + size_t(cx);
                const int32_t x0 = cx * cells.cell, x1 = std::min(x0 + cells.cell, width);
                if (fullSize ? !cells.some[cell] : cells.all[cell]) continue;
                const auto [tx0, tx1] = texelsUnder(x0, x1, width, placement.x, placement.scaleX);
                if (!fullSize &&
                    (tx1 <= tx0 || !some.any(tx0 - reach, ty0 - reach, tx1 + reach, ty1 + reach)))
                    continue;
                if (!runs.empty() && runs.back().second >= x0 - kBridgedCells * cells.cell)
                    runs.back().second = x1;
                else
                    runs.push_back({x0, x1});
            }
        if (!runs.empty() && runs == previousRuns) {
            for (size_t i = previousFirst; i < rects.size(); ++i) rects[i].y1 = y1;
            continue;
        }
        previousFirst = rects.size();
        for (const auto& [x0, x1] : runs) rects.push_back(PixelRect{x0, y0, x1, y1});
        previousRuns = runs;
    }
    return rects;
}

} // namespace

void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy, bool opaqueWhereDepthDrawn,
                 bool fullSizeLaid) {
    const float shrink = params["tree_scale"];
    const Canvaso::AlphaCells cells = Canvaso::alphaCells(picture, kCellTexels);
    const SomeInCells some(cells);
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
        for (const PixelRect& rect : cellsToDraw(cells, some, copy, i == 0)) {
            Canvaso::limitDrawingToPixels(rect.x0, rect.y0, rect.x1, rect.y1);
            Canvaso::drawOverlay(picture, copy, programName);
        }
    }
    Canvaso::drawEverywhere();
}

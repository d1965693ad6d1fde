/*
 * Reads window and texture pixels from GL into memory and reduces them to an upright picture, a
 * count of non-finite texels, or a description of where alpha is above 0. The coverage queries
 * share one path: bind the texture temporarily, ask GL for the size of level 0, turn alpha into a
 * 0 or 1 per texel, then reduce that to a bounding rectangle, a grid of cells or a list of
 * rectangles. Rectangles are half-open, with row 0 at the bottom. Readbacks can stall on the GPU,
 * and two queries remember their results by texture serial.
 */
#include "render/readback.h"

#include "assets/texture.h"
#include "render/fbo.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <epoxy/gl.h>

namespace Canvaso {

// GL delivers the bottom row first, so rows are copied in reverse and rgb starts with the top one.
// The window's framebuffer stays bound for reading afterwards.
void readWindowPixels(int32_t width, int32_t height, std::vector<uint8_t>& rgb) {
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> bottomUp(row * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be unpadded: at width 5 a row is 15 bytes, and an alignment of 4 would space rows
    // 16 apart and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    rgb.resize(bottomUp.size());
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * row, row, rgb.data() + size_t(y) * row);
}

// A texel counts once, however many of its channels are infinite or NaN. The active unit is left
// with no 2D texture bound.
int64_t countNonFiniteTexels(Fbo& fbo) {
    int64_t bad = 0;
    std::vector<float> texels;
    for (size_t i = 0; i < fbo.formats.size(); ++i) {
        const FboTextureFormat& format = fbo.formats[i];
        if (isDepthFormat(format.internalFormat)) continue;
        glBindTexture(GL_TEXTURE_2D, fbo.textures[i]->id);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Sizes halve, rounding down but not below 1: 5 x 3 is followed by 2 x 1, then 1 x 1,
        // which ends the chain.
        for (int level = 0;; ++level) {
            const int32_t width = std::max(1, format.width >> level),
                          height = std::max(1, format.height >> level);
            texels.resize(size_t(width) * size_t(height) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, texels.data());
            for (size_t t = 0; t < texels.size(); t += 4)
                if (!std::isfinite(texels[t]) || !std::isfinite(texels[t + 1]) ||
                    !std::isfinite(texels[t + 2]) || !std::isfinite(texels[t + 3]))
                    ++bad;
            if (!format.mipmaps || (width == 1 && height == 1)) break;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return bad;
}

// Binds a texture on the active unit for a query and puts back what was bound there before.
class TemporaryBinding {
public:
    // Both the query and the restore act on the active unit, so that unit must not change during
    // this object's life.
    explicit TemporaryBinding(GLuint texture) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TemporaryBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous)); }
    TemporaryBinding(const TemporaryBinding&) = delete;
    TemporaryBinding& operator=(const TemporaryBinding&) = delete;

private:
    GLint previous = 0;
};

static void boundTextureSize(int32_t& width, int32_t& height) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    width = w;
    height = h;
}

// Alpha of every texel of level 0 of the bound texture, as "is it above 0". A 10:10:10:2 picture is
// read in its own layout, which copies; any other format is read as floats.
static std::vector<uint8_t> alphaAboveZero(int32_t width, int32_t height) {
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> covered(count);
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (internalFormat == GL_RGB10_A2) {
        std::vector<uint32_t> texels(count);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, texels.data());
        // In this reversed packed layout alpha is the top two bits, so the shift leaves a value
        // from 0 to 3.
        for (size_t t = 0; t < count; ++t) covered[t] = (texels[t] >> 30) != 0;
    } else {
        std::vector<float> texels(count * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        for (size_t t = 0; t < count; ++t) covered[t] = texels[t * 4 + 3] > 0.0f;
    }
    return covered;
}

// Reads a picture back only the first time its serial is seen; later changes under the same serial
// go unnoticed. The returned reference survives further insertions, because unordered_map does not
// move its elements.
const TexelRect& coveredImageTexels(const Texture& image) {
    static std::unordered_map<uint64_t, TexelRect> known;
    auto found = known.find(image.serial);
    if (found == known.end()) found = known.emplace(image.serial, coveredTexels(image)).first;
    return found->second;
}

// The smallest rectangle outside which `covered` (width x height, row 0 at the bottom) holds only 0.
static TexelRect coveredRect(const std::vector<uint8_t>& covered, int32_t width, int32_t height) {
    // Starts inside out, so the first covered row sets every bound through min and max.
    TexelRect rect{width, height, 0, 0, width, height};
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = size_t(y) * size_t(width);
        int32_t first = 0;
        while (first < width && !covered[row + size_t(first)]) ++first;
        if (first == width) continue;
        // Needs no lower bound: the scan above found a covered texel, so this one stops there at
        // the latest.
        int32_t last = width - 1;
        while (!covered[row + size_t(last)]) --last;
        rect.x0 = std::min(rect.x0, first);
        rect.x1 = std::max(rect.x1, last + 1);
        rect.y0 = std::min(rect.y0, y);
        rect.y1 = y + 1;
    }
    return rect.empty() ? TexelRect{0, 0, 0, 0, width, height} : rect;
}

TexelRect coveredTexels(const Texture& texture) {
    const TemporaryBinding binding(texture.id);
    int32_t width = 0, height = 0;
    boundTextureSize(width, height);
    return coveredRect(alphaAboveZero(width, height), width, height);
}

// Counts covered texels per cell, then marks cells with some and with all of their texels covered.
// The cell size must be above 0, since it divides.
AlphaCells alphaCells(const Texture& texture, int32_t cell) {
    const TemporaryBinding binding(texture.id);
    int32_t width = 0, height = 0;
    boundTextureSize(width, height);
    const std::vector<uint8_t> covered = alphaAboveZero(width, height);
    AlphaCells cells;
    cells.cell = cell;
    // Rounds up, so a width of 20 with cells of 16 gives 2 columns, the second 4 texels wide.
    // texelsInCell keeps such clipped cells' true size for the "all" test.
    cells.columns = (width + cell - 1) / cell;
    cells.rows = (height + cell - 1) / cell;
    const size_t count = size_t(cells.columns) * size_t(cells.rows);
    std::vector<int32_t> coveredInCell(count, 0), texelsInCell(count, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = covered.data() + size_t(y) * size_t(width);
        const size_t cellRow = size_t(y / cell) * size_t(cells.columns);
        for (int32_t x0 = 0; x0 < width; x0 += cell) {
            const int32_t x1 = std::min(x0 + cell, width);
            int32_t sum = 0;
            for (int32_t x = x0; x < x1; ++x) sum += row[x];
            coveredInCell[cellRow + size_t(x0 / cell)] += sum;
            texelsInCell[cellRow + size_t(x0 / cell)] += x1 - x0;
        }
    }
    cells.some.resize(count);
    cells.all.resize(count);
    for (size_t i = 0; i < count; ++i) {
        cells.some[i] = coveredInCell[i] > 0;
        cells.all[i] = coveredInCell[i] == texelsInCell[i];
    }
    cells.covered = coveredRect(covered, width, height);
    return cells;
}

static constexpr int32_t kCoveredPartCell = 16;

// Builds a summed-area table: each entry counts the covered texels below and left of its corner.
// The extra first row and column stay 0, so queries at an edge need no special case.
CoveredCounts::CoveredCounts(const std::vector<uint8_t>& covered, int32_t width, int32_t height)
    : width(width), height(height), sums(size_t(width + 1) * size_t(height + 1), 0) {
    for (int32_t y = 0; y < height; ++y) {
        int64_t row = 0;
        for (int32_t x = 0; x < width; ++x) {
            row += covered[size_t(y) * size_t(width) + size_t(x)];
            sums[size_t(y + 1) * size_t(width + 1) + size_t(x + 1)] = at(x + 1, y) + row;
        }
    }
}

// Four corner lookups give the count in each piece, whatever its size; the strip subtracted twice
// is added back.
bool CoveredCounts::anyWrapped(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    for (const auto& [xa, xb] : wrappedSpans(x0, x1, width))
        for (const auto& [ya, yb] : wrappedSpans(y0, y1, height))
            if (at(xb, yb) - at(xa, yb) - at(xb, ya) + at(xa, ya) > 0) return true;
    return false;
}

std::vector<CoveredCounts::Span> CoveredCounts::wrappedSpans(int64_t first, int64_t end, int64_t size) {
    if (end <= first) return {};
    if (end - first >= size) return {{0, size}};
    std::vector<Span> spans;
    if (first < 0) spans.push_back({first + size, size});
    if (end > size) spans.push_back({0, end - size});
    const int64_t a = std::max<int64_t>(first, 0), b = std::min(end, size);
    if (b > a) spans.push_back({a, b});
    return spans;
}

// Joins wanted cells into runs along each row, then stacks identical runs of successive rows into
// taller rectangles. Those at the right and top edges are clipped to the texture.
std::vector<TexelRect> cellRectangles(int32_t width, int32_t height, int32_t cell, int32_t bridgedCells,
                                      const std::function<bool(int32_t column, int32_t row)>& wanted) {
    std::vector<TexelRect> rects;
    std::vector<std::pair<int32_t, int32_t>> runs, previousRuns;
    size_t previousFirst = 0; // where the rectangles of the row of cells below start
    for (int32_t y0 = 0; y0 < height; y0 += cell) {
        const int32_t y1 = std::min(y0 + cell, height);
        runs.clear();
        for (int32_t x0 = 0; x0 < width; x0 += cell) {
            if (!wanted(x0 / cell, y0 / cell)) continue;
            const int32_t x1 = std::min(x0 + cell, width);
            // With cells of 16 and one bridged cell, a run ending at 16 absorbs a wanted cell at
            // 32, unwanted gap included. With 0, only touching cells join.
            if (!runs.empty() && runs.back().second >= x0 - bridgedCells * cell)
                runs.back().second = x1;
            else
                runs.push_back({x0, x1});
        }
        if (!runs.empty() && runs == previousRuns) { // the same runs as the row below: grow those
            for (size_t i = previousFirst; i < rects.size(); ++i) rects[i].y1 = y1;
            continue;
        }
        // An empty row also passes here and clears the remembered runs, so rectangles never grow
        // across a gap.
        previousFirst = rects.size();
        for (const auto& [x0, x1] : runs) rects.push_back(TexelRect{x0, y0, x1, y1, width, height});
        previousRuns = runs;
    }
    return rects;
}

// Keeps each cell that has a covered texel within kCoveredPartReach of it, counting across
// opposite edges as a repeating texture does.
static std::vector<TexelRect> coveredParts(const Texture& texture) {
    const TemporaryBinding binding(texture.id);
    int32_t width = 0, height = 0;
    boundTextureSize(width, height);
    const CoveredCounts counts(alphaAboveZero(width, height), width, height);
    const int32_t reach = kCoveredPartReach, cell = kCoveredPartCell;
    return cellRectangles(width, height, cell, 0, [&](int32_t column, int32_t row) {
        const int32_t x0 = column * cell, y0 = row * cell;
        const int32_t x1 = std::min(x0 + cell, width), y1 = std::min(y0 + cell, height);
        return counts.anyWrapped(x0 - reach, y0 - reach, x1 + reach, y1 + reach);
    });
}

const std::vector<TexelRect>& coveredImageParts(const Texture& image) {
    static std::unordered_map<uint64_t, std::vector<TexelRect>> known;
    auto found = known.find(image.serial);
    if (found == known.end()) found = known.emplace(image.serial, coveredParts(image)).first;
    return found->second;
}

} // namespace Canvaso

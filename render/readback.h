// Reading pictures back from the GPU for offline output and checks: the default framebuffer as 8-bit
// RGB, and a framebuffer's colour attachments scanned for channels that are not finite; and, within a
// frame, where a picture has anything at all, so stamping it can leave out its empty parts. Nothing
// here draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class Fbo;
class Texture;

namespace Canvaso {

// The default framebuffer's `width` x `height` picture as RGB bytes, top row first.
void readWindowPixels(int32_t width, int32_t height, std::vector<uint8_t>& rgb);

// Texels of `fbo`'s colour attachments with a NaN or infinite channel, over every level of a mipmapped
// attachment (a pass may draw a smaller level straight away).
int64_t countNonFiniteTexels(Fbo& fbo);

// A rectangle of texels: columns x0 to x1 - 1, rows y0 to y1 - 1, row 0 at the bottom, of a level of
// textureWidth x textureHeight texels.
struct TexelRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The smallest rectangle of level 0 of `texture` outside which every texel has alpha 0 (empty when
// all have). Leaves the texture bindings as they were.
TexelRect coveredTexels(const Texture& texture);
// Level 0 of a texture summed up in square cells of `cell` texels (the last column and row of cells
// may be narrower), from one read-back of its alpha: per cell, row by row from the bottom, whether any
// texel has alpha above 0 (`some`) and whether every texel has (`all`); and coveredTexels.
struct AlphaCells {
    int32_t cell = 0, columns = 0, rows = 0;
    std::vector<uint8_t> some, all;
    TexelRect covered;
};
AlphaCells alphaCells(const Texture& texture, int32_t cell);

// Whether any of a grid of flags (width x height, row by row from the bottom; a texel's coverage, or a
// cell's) is set within a rectangle, in a few reads whatever its size: counts over every rectangle
// from the origin. The rectangle wraps round the edges, as a repeating texture's filter does.
class CoveredCounts {
public:
    CoveredCounts(const std::vector<uint8_t>& covered, int32_t width, int32_t height);
    // Columns x0..x1-1 of rows y0..y1-1, which may reach past the edges (a reach beyond a whole width
    // or height is all of it); false when empty.
    bool anyWrapped(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;

private:
    using Span = std::pair<int64_t, int64_t>;
    // first..end-1 brought into 0..size-1 as at most three spans.
    static std::vector<Span> wrappedSpans(int64_t first, int64_t end, int64_t size);
    int64_t at(int64_t x, int64_t y) const {
        return sums[std::size_t(y) * std::size_t(width + 1) + std::size_t(x)];
    }

    int32_t width, height;
    std::vector<int64_t> sums;
};
// The cells of a grid of `cell`-texel squares over `width` x `height` texels (the last column and row of
// cells may be narrower) for which `wanted(column, row)` holds, as rectangles that share no texel: runs
// of cells along each row of cells, taking in gaps of up to `bridgedCells` cells (a draw of its own
// costs more than a few cells), and a row whose runs are those of the row below merged into its
// rectangles.
std::vector<TexelRect> cellRectangles(int32_t width, int32_t height, int32_t cell, int32_t bridgedCells,
                                      const std::function<bool(int32_t column, int32_t row)>& wanted);

// coveredTexels of a texture decoded from a file, read back the first time it is asked for: such a
// texture never changes. Not for framebuffer attachments, which do.
const TexelRect& coveredImageTexels(const Texture& image);

// Texels a pixel may read around the one under its centre for coveredImageParts to leave it out safely:
// a linear filter on one level reads the next texel, and one more is kept to spare. Mipmaps reach
// further, so the parts hold for pictures read from level 0 only (see linearCopy).
inline constexpr int32_t kCoveredPartReach = 2;
// The parts of level 0 of a texture decoded from a file that have a texel of alpha above 0 within
// kCoveredPartReach texels (across the edges too, as a repeating texture reads): runs of 16-texel
// cells along a row of cells, rows with the same runs merged. The parts share no texel and tile
// everything outside them with texels whose reach holds alpha 0 only. Read back the first time.
const std::vector<TexelRect>& coveredImageParts(const Texture& image);

} // namespace Canvaso

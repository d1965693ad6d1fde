// Reading pictures back from the GPU for offline output and checks: the default framebuffer as 8-bit
// RGB, and a framebuffer's colour attachments scanned for channels that are not finite. Nothing here
// draws; callers read after the frame is composed and before the swap.
#pragma once

#include <cstdint>
#include <vector>

class Fbo;

namespace Canvaso {

// The default framebuffer's `width` x `height` picture as RGB bytes, top row first.
void readWindowPixels(int32_t width, int32_t height, std::vector<uint8_t>& rgb);

// Texels of `fbo`'s colour attachments with a NaN or infinite channel.
int64_t countNonFiniteTexels(Fbo& fbo);

} // namespace Canvaso

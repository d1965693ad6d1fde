// Reading a finished frame back from the GPU for offline output and checks: the picture in the
// default framebuffer as 8-bit RGB, and a scan of the demo's off-screen targets for values that are
// not finite (a NaN or an infinity in a float target spreads through bloom and post).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Fbo;

// The default framebuffer's `width` x `height` picture as RGB bytes, top row first.
void readFramePixels(int32_t width, int32_t height, std::vector<uint8_t>& rgb);

// Texels of `fbo`'s colour attachments with a NaN or infinite channel.
int64_t countNonFiniteTexels(Fbo& fbo);

// Checks every off-screen target of the demo; the names of those with bad texels go to `report`.
bool demoTargetsFinite(std::string& report);

// GL tests share the program's one window (1280 x 720, no vertical sync), created on first use and
// kept for the rest of the test process; its context stays current on the test thread.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace testgl {

Window& window();

// Reads back the RGBA8 pixels of a rectangle of the bound read framebuffer, bottom row first. Both
// readers finish GL first: glReadPixels of a framebuffer object straight after drawing into it handed
// back a half-drawn picture now and then with llvmpipe's threads.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);
// The same rectangle as floats, `channels` 4 (RGBA) or 3 (RGB) per pixel.
std::vector<float> readFloatPixels(int x, int y, int width, int height, int channels = 4);

} // namespace testgl

// GL tests share the program's one window (1280 x 720, no vertical sync), created on first use and
// kept for the rest of the test process; its context stays current on the test thread.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace testgl {

Window& window();

// Reads back the RGBA8 pixels of a rectangle of the bound read framebuffer, bottom row first.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);

} // namespace testgl

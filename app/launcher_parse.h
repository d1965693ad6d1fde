// Reading a window size out of the launcher's resolution text ("1920x1080 (...)"). Pure text work: it
// knows nothing of the dialog, and whether such a window can really open is the window's business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Resolution {
    int32_t width = 0;
    int32_t height = 0;
};

// Beyond this the screen-sized framebuffers no longer fit in a texture on the drivers the demo targets.
constexpr int32_t kMaxWindowDimension = 16384;

// Reads a decimal number, the letter 'x' and a decimal number (each number may be preceded by blanks);
// whatever follows the second number is ignored. Returns nothing unless both numbers are in
// 1..kMaxWindowDimension.
std::optional<Resolution> parseResolution(const std::string& text);

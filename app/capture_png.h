// PNG files for capture: 8-bit RGB, top row first, compressed with zlib at its fastest level (about
// three times faster than stb's own deflate and smaller too), so writing keeps pace with rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `rgb` (width * height * 3 bytes) to `path`; false when the file cannot be written.
bool writeRgbPng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

// Image files decoded from memory into tightly packed 8-bit rows, first row of the file first.
// stb_image (Debian's libstb-dev) decodes PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PIC and PNM and checks
// its input; SOIL is kept only for DDS, which stb_image does not read, behind a size check.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixels of one decoded image; empty (null pixels) when the bytes are not an image.
class DecodedPixels {
public:
    // Decodes `size` bytes with `channels` (3 or 4) forced.
    DecodedPixels(const uint8_t* bytes, int64_t size, int channels);
    ~DecodedPixels();
    DecodedPixels(const DecodedPixels&) = delete;
    DecodedPixels& operator=(const DecodedPixels&) = delete;

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;

private:
    bool fromSoil = false;
};

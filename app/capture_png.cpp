// stb_image_write's PNG writer compiled here, privately (STB_IMAGE_WRITE_STATIC), with zlib doing the
// deflate. The output depends only on the pixels, so the same frame always gives the same bytes.
#include "app/capture_png.h"

#include <cstdlib>
#include <zlib.h>

static unsigned char* deflateFast(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf bound = compressBound(uLong(length));
    auto* out = static_cast<unsigned char*>(malloc(bound));
    if (out && compress2(out, &bound, data, uLong(length), Z_BEST_SPEED) == Z_OK) {
        *outLength = int(bound);
        return out;
    }
    free(out);
    return nullptr;
}

#define STBIW_ZLIB_COMPRESS deflateFast
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

bool writeRgbPng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

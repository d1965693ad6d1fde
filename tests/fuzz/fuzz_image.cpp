// Fuzz target: image files as the textures decode them (DDS behind its size check, every other format
// through stb_image), with both channel counts textures ask for. Whatever decodes must hold the whole
// image it reports.
#include "fuzz_harness.h"

#include "assets/image_decoder.h"

namespace fuzz {

void fuzzImageFile(const uint8_t* data, size_t size) {
    for (int channels : {3, 4}) {
        DecodedPixels image(data, int64_t(size), channels);
        if (!image.pixels) continue;
        if (image.width <= 0 || image.height <= 0) failProperty("pixels without a size");
        // The sanitizers report a block shorter than the size says.
        const size_t bytes = size_t(image.width) * size_t(image.height) * size_t(channels);
        volatile unsigned char last = image.pixels[bytes - 1];
        (void)last;
    }
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzImageFile)

// Image decoding over stb_image, with SOIL for DDS files only. The one stb_image implementation of
// the program is compiled here.
#include "assets/image_decoder.h"

#include "assets/decoder_blocks.h"

// stb_image's memory reader never calls its stream callbacks, which gcc cannot see once the static
// decoder is inlined here: it warns about their unset fields.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC // SOIL carries an stb_image of its own under the same names
#define STBI_NO_STDIO    // every image comes from memory
// Its blocks are kept from one image to the next while the textures load.
#define STBI_MALLOC(size) assets::allocateDecoderBlock(size)
#define STBI_REALLOC(block, size) assets::reallocateDecoderBlock(block, size)
#define STBI_FREE(block) assets::freeDecoderBlock(block)
#include <stb/stb_image.h>

#include <SOIL/SOIL.h>
#include <climits>
#include <cstring>

static constexpr size_t kDdsHeaderBytes = 128; // "DDS " and the 124-byte header
static constexpr uint32_t kDdsFourCcFlag = 0x4;
static constexpr uint32_t kDdsCubeOrVolumeCaps = 0x200 | 0x200000;

static uint32_t readLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static bool isDds(const uint8_t* bytes, int64_t size) {
    return size >= 4 && memcmp(bytes, "DDS ", 4) == 0;
}

// SOIL's DDS reader trusts the header, so the file must hold the whole top image the header
// announces: plain 24/32-bit pixels or DXT1/3/5 blocks, no cube maps or volumes.
static bool ddsTopImageFits(const uint8_t* bytes, int64_t size) {
    if (size < int64_t(kDdsHeaderBytes) || readLittle32(bytes + 4) != 124) return false;
    const uint64_t height = readLittle32(bytes + 12), width = readLittle32(bytes + 16);
    const uint32_t pixelFlags = readLittle32(bytes + 80), fourCc = readLittle32(bytes + 84);
    const uint32_t bitCount = readLittle32(bytes + 88), caps2 = readLittle32(bytes + 112);
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || (caps2 & kDdsCubeOrVolumeCaps))
        return false;
    uint64_t imageBytes = 0;
    if (pixelFlags & kDdsFourCcFlag) {
        const uint64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
        if (fourCc == readLittle32(reinterpret_cast<const uint8_t*>("DXT1")))
            imageBytes = blocks * 8;
        else if (fourCc == readLittle32(reinterpret_cast<const uint8_t*>("DXT3")) ||
                 fourCc == readLittle32(reinterpret_cast<const uint8_t*>("DXT5")))
            imageBytes = blocks * 16;
        else
            return false;
    } else {
        if (bitCount != 24 && bitCount != 32) return false;
        imageBytes = width * height * (bitCount / 8);
    }
    return uint64_t(size) - kDdsHeaderBytes >= imageBytes;
}

DecodedPixels::DecodedPixels(const uint8_t* bytes, int64_t size, int channels) {
    if (!bytes || size <= 0 || size > INT_MAX) return;
    if (isDds(bytes, size)) {
        if (!ddsTopImageFits(bytes, size)) return;
        int decodedChannels = 0;
        pixels = SOIL_load_image_from_memory(bytes, int(size), &width, &height, &decodedChannels, channels);
        fromSoil = true;
        return;
    }
    int decodedChannels = 0;
    pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &decodedChannels, channels);
}

DecodedPixels::~DecodedPixels() {
    if (!pixels) return;
    if (fromSoil)
        SOIL_free_image_data(pixels);
    else
        stbi_image_free(pixels);
}

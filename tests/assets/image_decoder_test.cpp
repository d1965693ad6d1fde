// Image decoding from memory: a whole PNG decodes, every truncation of it and every malformed DDS
// header is refused (no pixels) instead of being read past its end; DDS, which only SOIL reads,
// still decodes when the file holds what its header announces.
#include "assets/image_decoder.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// An uncompressed 32-bit DDS of width x height with `bodyBytes` bytes of pixels (0xAARRGGBB, little-endian).
std::vector<uint8_t> ddsBytes(uint32_t width, uint32_t height, size_t bodyBytes, uint32_t caps2 = 0) {
    std::vector<uint8_t> bytes(128 + bodyBytes, 0);
    memcpy(bytes.data(), "DDS ", 4);
    put32(bytes, 4, 124);
    put32(bytes, 8, 0x1 | 0x2 | 0x4 | 0x1000);
    put32(bytes, 12, height);
    put32(bytes, 16, width);
    put32(bytes, 20, width * 4);
    put32(bytes, 76, 32);
    put32(bytes, 80, 0x40 | 0x1);
    put32(bytes, 88, 32);
    put32(bytes, 92, 0x00ff0000);
    put32(bytes, 96, 0x0000ff00);
    put32(bytes, 100, 0x000000ff);
    put32(bytes, 104, 0xff000000);
    put32(bytes, 108, 0x1000);
    put32(bytes, 112, caps2);
    for (size_t i = 128; i + 4 <= bytes.size(); i += 4) put32(bytes, i, 0x80102030);
    return bytes;
}

TEST(ImageDecoder, WholePngDecodesAndEveryTruncationIsRefused) {
    const std::vector<uint8_t> png = readFile(MOK_SOURCE_DIR "/data/textures/bugs.png");
    ASSERT_GT(png.size(), 3000u);
    DecodedPixels whole(png.data(), int64_t(png.size()), 4);
    ASSERT_NE(whole.pixels, nullptr);
    EXPECT_EQ(whole.width, 64);
    EXPECT_EQ(whole.height, 64);
    for (size_t cut :
         {size_t(0), size_t(8), size_t(33), size_t(100), size_t(3000), png.size() / 2, png.size() - 13}) {
        SCOPED_TRACE(cut);
        // A buffer of exactly `cut` bytes, so a read past it is a read past the allocation.
        std::vector<uint8_t> truncated(png.begin(), png.begin() + long(cut));
        DecodedPixels image(truncated.data(), int64_t(truncated.size()), 4);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(ImageDecoder, DdsDecodesOnlyWhenTheFileHoldsItsTopImage) {
    const std::vector<uint8_t> good = ddsBytes(2, 2, 16);
    DecodedPixels image(good.data(), int64_t(good.size()), 4);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0x10); // red, green, blue, alpha from 0x80102030
    EXPECT_EQ(image.pixels[1], 0x20);
    EXPECT_EQ(image.pixels[2], 0x30);
    EXPECT_EQ(image.pixels[3], 0x80);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"body one byte short", ddsBytes(2, 2, 15)},
        {"huge size, tiny body", ddsBytes(40000, 40000, 16)},
        {"cube map", ddsBytes(2, 2, 16 * 6, 0x200)},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"zero width", ddsBytes(0, 2, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedPixels refused(c.bytes.data(), int64_t(c.bytes.size()), 4);
        EXPECT_EQ(refused.pixels, nullptr);
    }
}

} // namespace

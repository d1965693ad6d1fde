// The image decoder's blocks: a freed large block is handed out again while blocks are kept, a grown
// block keeps what it held, and images decoded into reused blocks come out as without them.
#include "assets/decoder_blocks.h"
#include "assets/image_decoder.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

class DecoderBlocks : public ::testing::Test {
protected:
    void SetUp() override { assets::keepDecoderBlocks(true); }
    void TearDown() override { assets::keepDecoderBlocks(false); }
};

TEST_F(DecoderBlocks, FreedLargeBlockIsHandedOutAgain) {
    void* first = assets::allocateDecoderBlock(3 * kMegabyte);
    ASSERT_NE(first, nullptr);
    assets::freeDecoderBlock(first);
    void* again = assets::allocateDecoderBlock(2 * kMegabyte);
    EXPECT_EQ(again, first);
    void* larger = assets::allocateDecoderBlock(4 * kMegabyte); // none kept is large enough
    EXPECT_NE(larger, first);
    assets::freeDecoderBlock(again);
    assets::freeDecoderBlock(larger);
}

TEST_F(DecoderBlocks, GrownBlockKeepsItsBytes) {
    auto* bytes = static_cast<unsigned char*>(assets::allocateDecoderBlock(1000));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 1000; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    for (size_t size : {3 * kMegabyte, 2 * kMegabyte, 5 * kMegabyte}) {
        SCOPED_TRACE(size);
        bytes = static_cast<unsigned char*>(assets::reallocateDecoderBlock(bytes, size));
        ASSERT_NE(bytes, nullptr);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7)) << i;
        bytes[size - 1] = 1; // the whole size is there
    }
    assets::freeDecoderBlock(bytes);
}

TEST_F(DecoderBlocks, CardsDecodeAlikeInReusedBlocks) {
    std::vector<std::vector<uint8_t>> decoded;
    for (const char* card : {"title.png", "think.png", "title.png"}) {
        std::ifstream in(std::string(MOK_SOURCE_DIR "/data/textures/") + card, std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        DecodedPixels image(file.data(), int64_t(file.size()), 4);
        ASSERT_NE(image.pixels, nullptr) << card;
        decoded.emplace_back(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
    }
    EXPECT_TRUE(decoded[0] == decoded[2]) << "title.png decoded differently the second time";
    EXPECT_FALSE(decoded[0] == decoded[1]);
}

} // namespace

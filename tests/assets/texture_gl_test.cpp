// Textures in a real context, read back with glGetTexImage: the vertical flip, the 3D repack, empty
// textures, and the texture map's modification-time rule.
#include "asset_test_support.h"
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "assets/texture_prefetch.h"
#include "support/fatal.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

namespace {

// Pixels as 0xRRGGBBAA, read back in the order OpenGL stores them: first uploaded row first.
std::vector<uint32_t> readBack(GLenum target, GLuint id, size_t texels) {
    // glGetTexImage writes the whole of level 0, so texels must be at least the texture's full
    // texel count or the call writes past this buffer.
    std::vector<uint8_t> bytes(texels * 4);
    glBindTexture(target, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint32_t> pixels;
    // Built with shifts, so the result does not depend on the machine's byte order: bytes 10 20 30
    // FF become 0x102030FF.
    for (size_t i = 0; i < texels; ++i)
        pixels.push_back(uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                         uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3]);
    return pixels;
}

class TextureLoad : public ::testing::Test {
protected:
    void SetUp() override { testgl::window(); }
    // Each test has a folder of its own, so files written by one are not seen by another.
    assettest::TempDataRoot root;
};

TEST_F(TextureLoad, FlipPutsTheFirstDecodedRowLast) {
    // Top row red, green; bottom row blue, white with half alpha.
    const std::vector<uint32_t> image = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80};
    assettest::writeTga(root.path("textures/quad.tga"), 2, 2, image);

    // The two differ only in the first argument, the vertical flip.
    Texture unflipped(false, false, GL_RGBA, "textures/quad.tga");
    Texture flipped(true, false, GL_RGBA, "textures/quad.tga");

    EXPECT_EQ(unflipped.name, "quad");
    EXPECT_EQ(readBack(GL_TEXTURE_2D, unflipped.id, 4), image);
    // Whole rows change places; the pixels inside a row keep their order.
    EXPECT_EQ(readBack(GL_TEXTURE_2D, flipped.id, 4),
              (std::vector<uint32_t>{0x0000FFFF, 0xFFFFFF80, 0xFF0000FF, 0x00FF00FF}));
}

TEST_F(TextureLoad, ThreeChannelRowsOfOddLengthUploadIntact) {
    // Three RGB pixels make 9-byte rows, which OpenGL's default alignment of 4 would misread.
    const std::vector<uint32_t> image = {0x102030FF, 0x405060FF, 0x708090FF,
                                         0xA0B0C0FF, 0xD0E0F0FF, 0x010203FF};
    assettest::writeTga(root.path("textures/odd.tga"), 3, 2, image);
    Texture texture(false, false, GL_RGB8, "textures/odd.tga");
    // Reading an RGB texture as RGBA yields full alpha, which is why every pixel of the image ends
    // in FF.
    EXPECT_EQ(readBack(GL_TEXTURE_2D, texture.id, 6), image);
    // Unpack alignment is state of the whole context, so the upload has to put back 4 or later
    // uploads would read their rows with the wrong stride.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(TextureLoad, Texture3DTexelXYZIsImageColumnYTimesSizePlusXOfRowZ) {
    std::vector<uint32_t> image;
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 4; ++column)
            image.push_back(0x10000000u * (column + 1) + 0x100000u * row + 0xFF);
    assettest::writeTga(root.path("lut.tga"), 4, 2, image);

    Texture3D lut(2, GL_RGBA, "lut.tga");
    std::vector<uint32_t> texels = readBack(GL_TEXTURE_3D, lut.id, 8);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                SCOPED_TRACE(testing::Message() << "texel " << x << "," << y << "," << z);
                // For size 2 both indices come to 4z + 2y + x. Texel 1,0,1 is index 5, which is
                // column 1 of row 1 in the image, 0x201000FF.
                EXPECT_EQ(texels[size_t((z * 2 + y) * 2 + x)], image[size_t(z * 4 + y * 2 + x)]);
            }
    EXPECT_EQ(lut.name, "lut");
}

// A cube of size n is laid out as n * n columns by n rows, so size 2 needs 4x2 and this image is
// one column short.
TEST_F(TextureLoad, Texture3DFromTooSmallImageIsFatal) {
    assettest::writeTga(root.path("small.tga"), 3, 2, std::vector<uint32_t>(6, 0xFFFFFFFF));
    EXPECT_FATAL(Texture3D(2, GL_RGBA, "small.tga"),
                 "3D texture small.tga is 3x2 pixels, a 2-cube needs at least 4x2");
}

// The file exists and can be read, so it is the decoding that fails here.
TEST_F(TextureLoad, UndecodableImageIsFatal) {
    assettest::writeText(root.path("textures/noise.png"), "not an image");
    EXPECT_FATAL(Texture(true, true, GL_RGBA, "textures/noise.png"),
                 "SOIL: Couldn't load image textures/noise.png");
}

TEST_F(TextureLoad, EmptyTextureHasNoNameAndNoFilteringOfItsOwn) {
    Texture empty(GL_RGBA16F, 4, 2, GL_RGBA, GL_FLOAT);
    EXPECT_EQ(empty.name, "");
    GLint width = 0;
    GLint minFilter = 0;
    // These queries act on the bound texture; the test binds nothing itself and relies on the
    // constructor leaving the new texture bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 4);
    // The default filter samples mipmaps, so whoever samples such a texture without them has to
    // set a filter first.
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR); // OpenGL's default
}

TEST_F(TextureLoad, MapReloadsOnlyTouchedFiles) {
    for (const char* name : {"a.tga", "b.tga", "c.tga"}) {
        assettest::writeTga(root.path(std::string("textures/") + name), 1, 1, {0x112233FF});
        // Set back in time so that moving b.tga to 0 later makes it newer at once, without waiting
        // for the clock.
        assettest::setModifiedTime(root.path(std::string("textures/") + name), -100);
    }
    TextureMap map;
    ::testing::internal::CaptureStderr();
    // loadAssets returns how many files it loaded in this call: all three, then none, then only
    // the touched one.
    EXPECT_EQ(map.loadAssets(), 3);
    EXPECT_EQ(map.loadAssets(), 0);
    Texture* a = map.find("a");
    Texture* b = map.find("b");
    assettest::setModifiedTime(root.path("textures/b.tga"), 0);
    EXPECT_EQ(map.loadAssets(), 1);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(map.find("a"), a);
    // A reload replaces the object while untouched files keep theirs, so a pointer from find must
    // be looked up again after loadAssets. The old b is only compared here, not followed.
    EXPECT_NE(map.find("b"), b);
    ASSERT_NE(map.find("b"), nullptr);
    EXPECT_EQ(map.find("b")->name, "b");
    size_t firstB = log.find("Loading texture 'textures/b.tga'");
    ASSERT_NE(firstB, std::string::npos);
    EXPECT_NE(log.find("Loading texture 'textures/b.tga'", firstB + 1), std::string::npos);
    // The first and the last match coincide, so a.tga was logged exactly once over the three
    // calls.
    EXPECT_EQ(log.rfind("Loading texture 'textures/a.tga'"), log.find("Loading texture 'textures/a.tga'"));
    map.clear();
}

// Decoding ahead on worker threads changes where the pixels are decoded, nothing else: the same
// textures, loaded and logged in listing order, and a broken file fails at its own turn as before.
TEST_F(TextureLoad, DecodingAheadGivesTheSameTexturesInTheSameOrder) {
    const std::vector<std::pair<std::string, uint32_t>> files = {
        {"a.tga", 0x102030FF}, {"b.tga", 0x405060FF}, {"c.tga", 0x708090FF}, {"d.tga", 0xA0B0C0FF}};
    // The single black pixel, first in the second row, makes the images uneven from top to bottom,
    // so a missing or doubled flip would show.
    for (const auto& [name, colour] : files)
        assettest::writeTga(root.path("textures/" + name), 2, 2, {colour, colour, 0x000000FF, colour});
    // Each run has its own empty map, so both load all four files. Finishing the prefetch is also
    // called in the run that never started one.
    auto loadAll = [](bool ahead) {
        TextureMap map;
        if (ahead) assets::prefetchTextureFolder();
        ::testing::internal::CaptureStderr();
        map.loadAssets();
        std::string log = ::testing::internal::GetCapturedStderr();
        assets::finishTexturePrefetch();
        std::vector<std::vector<uint32_t>> pixels;
        for (const char* name : {"a", "b", "c", "d"}) {
            Texture* texture = map.find(name);
            // A missing texture gives an empty list, which fails the comparison instead of
            // dereferencing null.
            pixels.push_back(texture ? readBack(GL_TEXTURE_2D, texture->id, 4) : std::vector<uint32_t>{});
        }
        map.clear();
        return std::pair{log, pixels};
    };
    auto [serialLog, serialPixels] = loadAll(false);
    auto [aheadLog, aheadPixels] = loadAll(true);
    EXPECT_EQ(aheadPixels, serialPixels);
    EXPECT_EQ(aheadLog, serialLog);
    EXPECT_EQ(serialPixels[1][0], 0x000000FFu) << "flipped: the last decoded row comes first";
    EXPECT_EQ(serialPixels[1][2], 0x405060FFu);

    // Each file is handed out once, decoded; another channel count or a finished prefetch gives none.
    assets::prefetchTextureFolder();
    // The second argument is the channel count wanted. Ownership passes to the caller, so asking
    // for the same file again gives null.
    std::unique_ptr<DecodedPixels> decoded = assets::takePrefetchedTexture("textures/c.tga", 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(assets::takePrefetchedTexture("textures/c.tga", 4), nullptr);
    EXPECT_EQ(assets::takePrefetchedTexture("textures/a.tga", 3), nullptr);
    assets::finishTexturePrefetch();
    EXPECT_EQ(assets::takePrefetchedTexture("textures/a.tga", 4), nullptr);

    // With b.tga broken, the prefetch itself must not end the program; the failure has to surface
    // with the usual message when loadAssets comes to that file.
    assettest::writeText(root.path("textures/b.tga"), "not an image");
    TextureMap map; // the workers start in the dying child: a fork copies no threads
    EXPECT_FATAL(
        {
            assets::prefetchTextureFolder();
            map.loadAssets();
        },
        "SOIL: Couldn't load image textures/b.tga");
}

} // namespace

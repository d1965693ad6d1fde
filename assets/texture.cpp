// Texture construction: whole-file read, decode with a channel count chosen by the internal
// format, optional vertical flip or 3D repack, upload. Also the texture map's load with its
// modification-time rule. Nothing here re-uploads or resizes a texture.
#include "assets/texture.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/image_decoder.h"
#include "assets/texture_prefetch.h"
#include "platform/fsys.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// Channel counts the decoder is asked for (SOIL's names kept: they are the words of the log lines).
static constexpr int SOIL_LOAD_RGB = 3;
static constexpr int SOIL_LOAD_RGBA = 4;

// Every texture of the texture map: sRGB with alpha.
static constexpr GLenum kTextureMapFormat = GL_SRGB8_ALPHA8;

// What the decoder is asked for and what the upload declares, by internal format.
struct PixelFormat {
    int channels;
    GLenum uploadFormat;
};

static PixelFormat pixelFormatFor(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_RGBA:
    case GL_SRGB8_ALPHA8:
        return {SOIL_LOAD_RGBA, GL_RGBA};
    case GL_RGB:
    case GL_SRGB8:
        return {SOIL_LOAD_RGB, GL_RGB};
    default:
        logger->debug("Unknown texture internalformat, falling back to SOIL_LOAD_RGB");
        return {SOIL_LOAD_RGB, GL_RGB};
    }
}

// One image file decoded into tightly packed rows, first decoded row first.
class DecodedImage {
public:
    DecodedImage(const std::string& path, const std::string& name, GLenum internalFormat)
        : format(pixelFormatFor(internalFormat)) {
        decoded = assets::takePrefetchedTexture(path, format.channels);
        if (!decoded) {
            fsys::DataFile file(path);
            decoded = std::make_unique<DecodedPixels>(file.bytes(), file.byteSize(), format.channels);
        }
        pixels = decoded->pixels;
        width = decoded->width;
        height = decoded->height;
        if (!pixels) logger->error("SOIL: Couldn't load image %s", path.c_str());
        logger->debug("SOIL: %d,0x%x, %s = %s %dx%d", format.channels, format.uploadFormat, name.c_str(),
                      path.c_str(), width, height);
    }
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    size_t rowBytes() const { return size_t(width) * size_t(format.channels); }
    unsigned char* row(int y) { return pixels + size_t(y) * rowBytes(); }

    // Swaps row i with row height - 1 - i; the middle row of an odd height stays.
    void flipVertically() {
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(row(y), row(y) + rowBytes(), row(height - 1 - y));
    }

    PixelFormat format{SOIL_LOAD_RGB, GL_RGB};
    std::unique_ptr<DecodedPixels> decoded;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Rows are tightly packed, so a row whose length is not a multiple of four (three channels) must not
// be read with OpenGL's default alignment of 4; the caller's alignment is restored afterwards.
class TightUnpack {
public:
    TightUnpack() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~TightUnpack() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous); }

private:
    GLint previous = 4;
};

static std::atomic<uint64_t> texturesMade{0};

TextureBase::TextureBase() : serial(++texturesMade) {
    glGenTextures(1, &id);
}

TextureBase::~TextureBase() {
    glDeleteTextures(1, &id);
}

void TextureBase::bind(GLenum target) const {
    glBindTexture(target, id);
}

Texture::Texture(bool flipVertically, bool mipmaps, GLenum internalFormat, std::string path) {
    name = fsys::baseName(path);
    logger->print("Loading texture '%s'", path.c_str());
    DecodedImage image(path, name, internalFormat);
    if (flipVertically) image.flipVertically();

    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    {
        TightUnpack unpack;
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), image.width, image.height, 0,
                     image.format.uploadFormat, GL_UNSIGNED_BYTE, image.pixels);
    }
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

Texture::Texture(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type) {
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
}

void Texture::bindToUnit(GLenum unit) const {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, id);
}

Texture3D::Texture3D(int size, GLenum internalFormat, std::string path) {
    name = fsys::baseName(path);
    logger->print("Loading 3D texture '%s'", path.c_str());
    DecodedImage image(path, name, internalFormat);
    // The repack reads size rows of size * size pixels; a smaller image would be read past its end.
    if (size <= 0 || image.width / size < size || image.height < size)
        logger->error("3D texture %s is %dx%d pixels, a %d-cube needs at least %dx%d", path.c_str(),
                      image.width, image.height, size, size * size, size);

    const size_t n = size_t(size);
    const size_t channels = size_t(image.format.channels);
    std::vector<unsigned char> cube(n * n * n * channels);
    for (size_t z = 0; z < n; ++z) {
        const unsigned char* imageRow = image.row(int(z));
        for (size_t y = 0; y < n; ++y) {
            // One image row holds all slices side by side, so row y of slice z is a contiguous run.
            std::copy_n(imageRow + y * n * channels, n * channels, cube.data() + (z * n + y) * n * channels);
        }
    }

    glBindTexture(GL_TEXTURE_3D, id);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TightUnpack unpack;
    glTexImage3D(GL_TEXTURE_3D, 0, GLint(internalFormat), size, size, size, 0, image.format.uploadFormat,
                 GL_UNSIGNED_BYTE, cube.data());
}

void Texture3D::bindToUnit(GLenum unit) const {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_3D, id);
}

void assets::prefetchTextureFolder() {
    assets::startTexturePrefetch(pixelFormatFor(kTextureMapFormat).channels);
}

bool TextureMap::load(const std::string& file) {
    std::string path = dataDirectory + file;
    uint64_t current = fsys::fileLastModified(fsys::buildDataPath(path));
    if (!isNewerThanLastLoad(file, current)) return false;
    auto texture = std::make_unique<Texture>(true, true, kTextureMapFormat, path);
    std::string textureName = texture->name;
    add(std::move(texture), textureName);
    fileTimes[file] = current;
    return true;
}

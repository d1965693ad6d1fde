#include "render/readback.h"

#include "assets/texture.h"
#include "render/fbo.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <epoxy/gl.h>

namespace Canvaso {

void readWindowPixels(int32_t width, int32_t height, std::vector<uint8_t>& rgb) {
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> bottomUp(row * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    rgb.resize(bottomUp.size());
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * row, row, rgb.data() + size_t(y) * row);
}

int64_t countNonFiniteTexels(Fbo& fbo) {
    int64_t bad = 0;
    std::vector<float> texels;
    for (size_t i = 0; i < fbo.formats.size(); ++i) {
        const FboTextureFormat& format = fbo.formats[i];
        if (isDepthFormat(format.internalFormat)) continue;
        texels.resize(size_t(format.width) * size_t(format.height) * 4);
        glBindTexture(GL_TEXTURE_2D, fbo.textures[i]->id);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        for (size_t t = 0; t < texels.size(); t += 4)
            if (!std::isfinite(texels[t]) || !std::isfinite(texels[t + 1]) || !std::isfinite(texels[t + 2]) ||
                !std::isfinite(texels[t + 3]))
                ++bad;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return bad;
}

// Binds a texture on the active unit for a query and puts back what was bound there before.
class TemporaryBinding {
public:
    explicit TemporaryBinding(GLuint texture) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TemporaryBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous)); }
    TemporaryBinding(const TemporaryBinding&) = delete;
    TemporaryBinding& operator=(const TemporaryBinding&) = delete;

private:
    GLint previous = 0;
};

static void boundTextureSize(int32_t& width, int32_t& height) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    width = w;
    height = h;
}

// Alpha of every texel of level 0 of the bound texture, as "is it above 0". A 10:10:10:2 picture is
// read in its own layout, which copies; any other format is read as floats.
static std::vector<uint8_t> alphaAboveZero(int32_t width, int32_t height) {
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> covered(count);
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (internalFormat == GL_RGB10_A2) {
        std::vector<uint32_t> texels(count);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, texels.data());
        for (size_t t = 0; t < count; ++t) covered[t] = (texels[t] >> 30) != 0;
    } else {
        std::vector<float> texels(count * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        for (size_t t = 0; t < count; ++t) covered[t] = texels[t * 4 + 3] > 0.0f;
    }
    return covered;
}

const TexelRect& coveredImageTexels(const Texture& image) {
    static std::unordered_map<uint64_t, TexelRect> known;
    auto found = known.find(image.serial);
    if (found == known.end()) found = known.emplace(image.serial, coveredTexels(image)).first;
    return found->second;
}

TexelRect coveredTexels(const Texture& texture) {
    const TemporaryBinding binding(texture.id);
    int32_t width = 0, height = 0;
    boundTextureSize(width, height);
    const std::vector<uint8_t> covered = alphaAboveZero(width, height);
    TexelRect rect{width, height, 0, 0, width, height};
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = size_t(y) * size_t(width);
        int32_t first = 0;
        while (first < width && !covered[row + size_t(first)]) ++first;
        if (first == width) continue;
        int32_t last = width - 1;
        while (!covered[row + size_t(last)]) --last;
        rect.x0 = std::min(rect.x0, first);
        rect.x1 = std::max(rect.x1, last + 1);
        rect.y0 = std::min(rect.y0, y);
        rect.y1 = y + 1;
    }
    return rect.empty() ? TexelRect{0, 0, 0, 0, width, height} : rect;
}

} // namespace Canvaso

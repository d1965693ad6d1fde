#include "render/readback.h"

#include "assets/texture.h"
#include "render/fbo.h"

#include <algorithm>
#include <cmath>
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

} // namespace Canvaso

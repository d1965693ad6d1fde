// The shared test window.
#include "gl_window.h"

#include <epoxy/gl.h>

namespace testgl {

Window& window() {
    // The pointer is never deleted, so no window destructor runs during static teardown at process
    // exit.
    static Window* shared = new Window(WindowSettings{1280, 720, false, false, "MOKVART tests"});
    return *shared;
}

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> readFloatPixels(int x, int y, int width, int height, int channels) {
    std::vector<float> pixels(size_t(width) * size_t(height) * size_t(channels));
    glFinish();
    // Float rows are always a multiple of 4 bytes, so no padding is added: 5 RGB pixels take 60
    // bytes, matching the tightly sized vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, channels == 3 ? GL_RGB : GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

} // namespace testgl

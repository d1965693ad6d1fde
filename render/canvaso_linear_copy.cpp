// Linear copies of pictures for overlays: level 0 of a picture decoded once into a 16-bit target of
// our own, so the overlay's per-pixel read skips the sRGB decode of every filtered texel.
#include "render/canvaso.h"

#include "assets/mesh.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "render/fbo.h"

#include <epoxy/gl.h>
#include <memory>

namespace Canvaso {

// The copy of the last picture asked for: one at a time keeps the memory of one picture's size.
static std::unique_ptr<Fbo> copyTarget;
static uint64_t copiedSerial = 0;

// What making a copy changes and puts back: framebuffers, viewport, program, unit 0's texture and the
// modes the copy pass turns off.
class SavedPassState {
public:
    SavedPassState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitZeroTexture);
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        culling = glIsEnabled(GL_CULL_FACE);
    }
    ~SavedPassState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glUseProgram(GLuint(program));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, GLuint(unitZeroTexture));
        glActiveTexture(GLenum(activeUnit));
        restore(GL_BLEND, blend);
        restore(GL_DEPTH_TEST, depthTest);
        restore(GL_SCISSOR_TEST, scissor);
        restore(GL_CULL_FACE, culling);
    }
    SavedPassState(const SavedPassState&) = delete;
    SavedPassState& operator=(const SavedPassState&) = delete;

private:
    static void restore(GLenum mode, GLboolean enabled) {
        if (enabled)
            glEnable(mode);
        else
            glDisable(mode);
    }
    GLint drawFramebuffer = 0, readFramebuffer = 0, viewport[4] = {0, 0, 0, 0}, program = 0;
    GLint activeUnit = GL_TEXTURE0, unitZeroTexture = 0;
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, scissor = GL_FALSE, culling = GL_FALSE;
};

const Texture& linearCopy(const Texture& picture, const std::string& decodeProgram) {
    if (copyTarget && copiedSerial == picture.serial) return *copyTarget->texture(0);
    const SavedPassState saved;
    Shader& decode = useProgram(decodeProgram);

    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, picture.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (!copyTarget || copyTarget->width != width || copyTarget->height != height) {
        copyTarget.reset(); // one picture's worth at a time
        // 16 bits per channel: finer than the steps of an 8-bit sRGB picture everywhere, and alpha a
        // exactly (a / 255 is a * 257 / 65535).
        copyTarget = std::make_unique<Fbo>(
            width, height,
            std::vector<FboTextureFormat>{{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, width, height, false}});
        // Sampled as a picture of the texture map is: repeating, linear filters (level 0 only).
        copyTarget->texture(0)->bind(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    copyTarget->bind(GL_FRAMEBUFFER);
    copyTarget->setViewport();
    bindTexture(decode, "tex", 0, picture);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    loadedMesh("quad", "Canvaso::linearCopy").draw(GL_TRIANGLES);
    copiedSerial = picture.serial;
    return *copyTarget->texture(0);
}

void releaseLinearCopy() {
    copyTarget.reset();
    copiedSerial = 0;
}

} // namespace Canvaso

// Canvaso's pass verbs: begin a target (with its clear), set blend, depth and cull modes, apply a
// program with the frame's parameters, bind textures to units, copy or draw through a scratch target.
// The GL state a pass needs is set here, so scenes and post passes make no GL calls of their own.
// Drawing meshes and keeping the transform block current is canvaso.cpp's job.
#include "render/canvaso.h"

#include "assets/shader.h"
#include "assets/texture.h"
#include "render/fbo.h"

#include <algorithm>
#include <cmath>

namespace Canvaso {

void setBaseState() {
    glGetError();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
}

void beginPass(Fbo& target) {
    target.bind(GL_FRAMEBUFFER);
    target.setViewport();
}

void beginPass(Fbo& target, Fbo& source) {
    target.bind(GL_DRAW_FRAMEBUFFER);
    target.setViewport();
    source.bind(GL_READ_FRAMEBUFFER);
}

void beginWindowPass(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void clear(const glm::vec4& color) {
    setClearColor(color);
    clearWithCurrentColor();
}

void clearWithCurrentColor() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setClearColor(const glm::vec4& color) {
    glClearColor(color.r, color.g, color.b, color.a);
}

void setBlend(Blend blend) {
    if (blend == Blend::Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void setDepthTest(bool enabled) {
    if (enabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void setDepthWrite(bool enabled) {
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void setCulling(bool enabled) {
    if (!enabled) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void setClipPlane(int plane, bool enabled) {
    const GLenum clipDistance = GLenum(GL_CLIP_DISTANCE0 + plane);
    if (enabled)
        glEnable(clipDistance);
    else
        glDisable(clipDistance);
}

void limitDrawingTo(float x0, float y0, float x1, float y1) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const auto toPixelsX = [&](float x) {
        return double(viewport[0]) + (double(x) + 1.0) * 0.5 * viewport[2];
    };
    const auto toPixelsY = [&](float y) {
        return double(viewport[1]) + (double(y) + 1.0) * 0.5 * viewport[3];
    };
    const double left = std::floor(toPixelsX(x0)), right = std::ceil(toPixelsX(x1));
    const double bottom = std::floor(toPixelsY(y0)), top = std::ceil(toPixelsY(y1));
    // Clamped to the viewport, so far-off rectangles stay in range of GLint.
    const auto clampX = [&](double x) {
        return GLint(std::clamp(x, double(viewport[0]), double(viewport[0] + viewport[2])));
    };
    const auto clampY = [&](double y) {
        return GLint(std::clamp(y, double(viewport[1]), double(viewport[1] + viewport[3])));
    };
    const GLint xa = clampX(left), xb = clampX(right), ya = clampY(bottom), yb = clampY(top);
    glEnable(GL_SCISSOR_TEST);
    glScissor(xa, ya, std::max(xb - xa, 0), std::max(yb - ya, 0));
}

void drawEverywhere() {
    glDisable(GL_SCISSOR_TEST);
}

Shader& useProgram(const std::string& name) {
    Shader& program = loadedShader(name, "Canvaso::useProgram");
    program.use();
    return program;
}

Shader& applyProgram(const std::string& name, const ParamMap& params) {
    Shader& program = loadedShader(name, "Canvaso::applyProgram");
    program.use();
    program.applyParams(params);
    return program;
}

void bindTexture(const Shader& program, const char* sampler, int unit, const Texture& texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glUniform1i(program.uniformLocation(sampler), unit);
}

void generateMipmaps(const Texture& texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void setUniformInUse(const Shader& locationsOf, const std::string& name, float value) {
    glUniform1f(locationsOf.uniformLocation(name), value);
}

void drawFullscreenPass(Shader& program, const ParamMap& params) {
    updateUniforms(program);
    program.applyParams(params);
    drawFullscreenQuad();
}

void drawOverlay(const Texture& texture, const OverlayPlacement& placement, const std::string& shaderName) {
    const GLenum blendDst = placement.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    drawOverlay(texture, blendDst, placement.x, placement.y, placement.scaleX, placement.scaleY,
                placement.alpha, shaderName);
}

void copyToWindow(Fbo& source, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.id);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void drawThroughScratch(Fbo& scratch, Fbo& target, const glm::vec4& clearColor,
                        const std::function<void()>& draw,
                        const std::function<void(const Texture& picture)>& layOver) {
    scratch.bind(GL_DRAW_FRAMEBUFFER);
    clear(clearColor);
    scratch.setViewport();
    setDepthWrite(true);
    setDepthTest(true);
    draw();
    beginPass(target, scratch);
    layOver(*scratch.texture(0));
}

} // namespace Canvaso

// Canvaso's pass verbs: begin a target (with its clear), set blend, depth and cull modes, apply a
// program with the frame's parameters, bind textures to units, copy or draw through a scratch target.
// The GL state a pass needs is set here, so scenes and post passes make no GL calls of their own.
// Drawing meshes and keeping the transform block current is canvaso.cpp's job.
#include "render/canvaso.h"

#include "assets/shader.h"
#include "assets/texture.h"
#include "render/fbo.h"
#include "render/readback.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// Made at the first pass into a level and deleted by cleanup, with the context it belongs to.
static GLuint levelFramebuffer = 0;

void beginPassIntoLevel(Fbo& target, int level) {
    if (!levelFramebuffer) glGenFramebuffers(1, &levelFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, levelFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture(0)->id, level);
    const FboTextureFormat& format = target.formats[0];
    glViewport(0, 0, std::max(1, format.width >> level), std::max(1, format.height >> level));
}

void releaseLevelFramebuffer() {
    glDeleteFramebuffers(1, &levelFramebuffer);
    levelFramebuffer = 0;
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

void clearColourOnly(const glm::vec4& color) {
    const GLfloat value[4] = {color.r, color.g, color.b, color.a};
    glClearBufferfv(GL_COLOR, 0, value);
}

void copyDepth(Fbo& source, Fbo& target) {
    beginPass(target, source);
    // Some drivers mask the copy as they mask drawing, and a scissor left on by an earlier pass would
    // clip it; the caller's settings are put back after it.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, source.width, source.height, 0, 0, target.width, target.height,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glDepthMask(depthWrites);
    if (scissored) glEnable(GL_SCISSOR_TEST);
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

// The bound viewport: device coordinates in window pixels, and scissor boxes clamped to it so far-off
// rectangles stay in range of GLint.
struct ViewportPixels {
    GLint viewport[4] = {0, 0, 0, 0};
    ViewportPixels() { glGetIntegerv(GL_VIEWPORT, viewport); }
    double x(float ndc) const { return double(viewport[0]) + (double(ndc) + 1.0) * 0.5 * viewport[2]; }
    double y(float ndc) const { return double(viewport[1]) + (double(ndc) + 1.0) * 0.5 * viewport[3]; }
    void scissor(double left, double bottom, double right, double top) const {
        const auto clamp = [](double v, GLint low, GLint size) {
            return GLint(std::clamp(v, double(low), double(low + size)));
        };
        const GLint xa = clamp(left, viewport[0], viewport[2]), xb = clamp(right, viewport[0], viewport[2]);
        const GLint ya = clamp(bottom, viewport[1], viewport[3]), yb = clamp(top, viewport[1], viewport[3]);
        glEnable(GL_SCISSOR_TEST);
        glScissor(xa, ya, std::max(xb - xa, 0), std::max(yb - ya, 0));
    }
};

void limitDrawingTo(float x0, float y0, float x1, float y1) {
    const ViewportPixels pixels;
    pixels.scissor(std::floor(pixels.x(x0)), std::floor(pixels.y(y0)), std::ceil(pixels.x(x1)),
                   std::ceil(pixels.y(y1)));
}

int32_t overlayTexelReach(int32_t width, int32_t height, const OverlayPlacement& placement) {
    // A texel's filter reaches the next texel; minified, a mipmap level n texel stands for 2^n texels
    // of level 0 and reaches 2^n further, so the margin follows the coarsest level the draw reads.
    const ViewportPixels pixels;
    const float texelsPerPixel =
        std::max(float(width) / (std::fabs(placement.scaleX) * float(pixels.viewport[2])),
                 float(height) / (std::fabs(placement.scaleY) * float(pixels.viewport[3])));
    if (!(texelsPerPixel < 4096.0f)) return std::numeric_limits<int32_t>::max(); // squeezed to nothing
    return 2 << std::max(int(std::ceil(std::log2(texelsPerPixel))), 0);
}

// The device coordinates of texel boundaries `first` and `end` of a `size`-texel texture placed at
// `offset` with `scale`: -1..1 across the texture.
static std::pair<float, float> placedSpan(int32_t first, int32_t end, int32_t size, float offset,
                                          float scale) {
    const float low = offset + scale * (2.0f * float(first) / float(size) - 1.0f);
    const float high = offset + scale * (2.0f * float(end) / float(size) - 1.0f);
    return {std::min(low, high), std::max(low, high)};
}

void limitDrawingToOverlay(const TexelRect& covered, const OverlayPlacement& placement) {
    if (covered.empty()) {
        limitDrawingTo(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const int32_t width = covered.textureWidth, height = covered.textureHeight;
    const int32_t reach = overlayTexelReach(width, height, placement);
    if (reach == std::numeric_limits<int32_t>::max()) { // nothing to gain
        drawEverywhere();
        return;
    }
    // A margin past an edge also reaches the opposite edge when the texture repeats: then the whole
    // width (height) stays.
    const auto span = [reach](int32_t first, int32_t end, int32_t size) {
        return first - reach <= 0 || end + reach >= size
                   ? std::pair<int32_t, int32_t>{0, size}
                   : std::pair<int32_t, int32_t>{first - reach, end + reach};
    };
    const auto [left, right] = span(covered.x0, covered.x1, width);
    const auto [bottom, top] = span(covered.y0, covered.y1, height);
    const auto [x0, x1] = placedSpan(left, right, width, placement.x, placement.scaleX);
    const auto [y0, y1] = placedSpan(bottom, top, height, placement.y, placement.scaleY);
    limitDrawingTo(x0, y0, x1, y1);
}

void limitDrawingToOverlayPart(const TexelRect& part, const OverlayPlacement& placement) {
    const auto [x0, x1] = placedSpan(part.x0, part.x1, part.textureWidth, placement.x, placement.scaleX);
    const auto [y0, y1] = placedSpan(part.y0, part.y1, part.textureHeight, placement.y, placement.scaleY);
    // Pixel i's centre is at i + 0.5: pixels ceil(a - 0.5) to ceil(b - 0.5) - 1 have theirs in [a, b).
    const ViewportPixels pixels;
    const auto centresFrom = [](double edge) { return std::ceil(edge - 0.5); };
    pixels.scissor(centresFrom(pixels.x(x0)), centresFrom(pixels.y(y0)), centresFrom(pixels.x(x1)),
                   centresFrom(pixels.y(y1)));
}

void limitDrawingToPixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ViewportPixels pixels;
    pixels.scissor(double(pixels.viewport[0]) + x0, double(pixels.viewport[1]) + y0,
                   double(pixels.viewport[0]) + x1, double(pixels.viewport[1]) + y1);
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

void generateMipmapsBelow(const Texture& texture, int level) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
}

void setUniformInUse(const Shader& locationsOf, const std::string& name, float value) {
    glUniform1f(locationsOf.uniformLocation(name), value);
}

void drawFullscreenPass(Shader& program, const ParamMap& params, Blend blend, DepthLimit depthLimit) {
    updateUniforms(program);
    program.applyParams(params);
    drawFullscreenQuad(blend, depthLimit);
}

void drawOverlay(const Texture& texture, const OverlayPlacement& placement, const std::string& shaderName) {
    const GLenum blendDst = placement.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    drawOverlay(texture, blendDst, placement.x, placement.y, placement.scaleX, placement.scaleY,
                placement.alpha, shaderName, placement.depthLimit, !placement.replaces);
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

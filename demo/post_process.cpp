// The passes of the post-processing chain, each a function, in the order they run. Every pass binds
// its own target, program and textures; the chain keeps no state between frames. It leaves the
// default framebuffer bound, "jpgify_decode" in use, blending off and depth testing on.
#include "demo/post_process.h"

#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "demo/demo_state.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include <epoxy/gl.h>

static constexpr const char* kUser = "postProcess";

// Binds `textureId` as a 2D texture on unit `unit` and points the program's sampler `sampler` at it.
static void bindSampler(const Shader& shader, const char* sampler, int unit, GLuint textureId) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, textureId);
    glUniform1i(shader.uniformLocation(sampler), unit);
}

static GLuint colourOf(Fbo* fbo) {
    return fbo->texture(0)->id;
}

// Horizontal half of the blur, from the full-size scene into the first half-size target.
static void drawBloomPass1(ParamMap& params, Shader& bloom) {
    demo::bloomFbo1->bind(GL_FRAMEBUFFER);
    demo::bloomFbo1->setViewport();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bloom.use();
    bloom.applyParams(params);
    glEnable(GL_BLEND);
    bindSampler(bloom, "colorbuffer", 0, colourOf(demo::sceneFbo));
    glUniform1i(bloom.uniformLocation("vertical"), 0);
    Canvaso::drawFullscreenQuad();
}

// Vertical half into the mipmapped target, whose smaller levels then give the combining pass its
// wider glows.
static void drawBloomPass2(Shader& bloom) {
    demo::bloomFbo1->bind(GL_READ_FRAMEBUFFER);
    demo::bloomFbo2->bind(GL_DRAW_FRAMEBUFFER);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bindSampler(bloom, "colorbuffer", 0, colourOf(demo::bloomFbo1));
    glUniform1i(bloom.uniformLocation("vertical"), 1);
    Canvaso::drawFullscreenQuad();

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourOf(demo::bloomFbo2));
    glGenerateMipmap(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Scene, bloom, depth, "glass" and "vinjetti" into the post framebuffer. The material is bound after
// the parameters, so its values win over parameters of the same name; it does not become the
// renderer's current material.
static void drawCombinePass(ParamMap& params) {
    demo::postFbo->bind(GL_FRAMEBUFFER);
    demo::postFbo->setViewport();
    Shader& post = Canvaso::loadedShader("post", kUser);
    Material& postprocess = Canvaso::loadedMaterial("postprocess", kUser);
    post.use();
    post.applyParams(params);
    postprocess.bind();
    bindSampler(post, "colorbuffer", 0, colourOf(demo::sceneFbo));
    bindSampler(post, "bloombuffer", 1, colourOf(demo::bloomFbo2));
    bindSampler(post, "depthbuffer", 2, demo::sceneFbo->texture(1)->id);
    bindSampler(post, "glassTex", 3, Canvaso::loadedTexture("glass", kUser).id);
    bindSampler(post, "vingette", 4, Canvaso::loadedTexture("vinjetti", kUser).id);
    Canvaso::drawFullscreenQuad();
}

// Only while "p_jpeg" is not 0; otherwise the encode framebuffer keeps what it last held.
static void drawEncodePass() {
    demo::encodeFbo->bind(GL_FRAMEBUFFER);
    demo::encodeFbo->setViewport();
    Shader& encode = Canvaso::loadedShader("jpgify_encode", kUser);
    encode.use();
    bindSampler(encode, "buffer", 0, colourOf(demo::postFbo));
    Canvaso::drawFullscreenQuad();
}

// Into the window. The decode program always gets both pictures; "p_jpeg" tells it how much of the
// encoded one to show. At 0 it shows the clean picture unchanged, texel for pixel, so a blit writes
// the very same pixels without running a full-screen program (the costliest way to copy on a software
// renderer); the program is still put in use with its parameters, as the next frame expects.
static void drawFinalPass(ParamMap& params) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const int width = Window::instance->width(), height = Window::instance->height();
    glViewport(0, 0, width, height);
    Shader& decode = Canvaso::loadedShader("jpgify_decode", kUser);
    decode.use();
    decode.applyParams(params);
    bindSampler(decode, "buffer", 0, colourOf(demo::encodeFbo));
    bindSampler(decode, "colorbuffer", 1, colourOf(demo::postFbo));
    const bool exactCopy =
        params["p_jpeg"] == 0.0f && demo::postFbo->width == width && demo::postFbo->height == height;
    if (!exactCopy) {
        Canvaso::drawFullscreenQuad();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, demo::postFbo->id);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // What the full-screen quad leaves behind.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_DEPTH_TEST);
}

void postProcess(ParamMap& params) {
    Shader& bloom = Canvaso::loadedShader("bloom", kUser);
    drawBloomPass1(params, bloom);
    drawBloomPass2(bloom);
    drawCombinePass(params);
    if (params["p_jpeg"] != 0.0f) drawEncodePass();
    drawFinalPass(params);
}

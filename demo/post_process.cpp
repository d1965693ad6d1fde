// The passes of the post-processing chain, each a function, in the order they run. Every pass begins
// its own target and applies its own program and textures through the renderer's pass verbs; the
// chain keeps no state between frames. It leaves the default framebuffer bound, "jpgify_decode" in
// use, blending off and depth testing on. Every program of the chain writes alpha 1 over its whole
// target, so each pass replaces its target without blending: the same pixels, and a software renderer
// never reads the target back.
#include "demo/post_process.h"

#include "assets/material.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "render/canvaso.h"
#include "render/fbo.h"

static constexpr const char* kUser = "postProcess";

static const Texture& colourOf(Fbo* fbo) {
    return *fbo->texture(0);
}

// Horizontal half of the blur, from the full-size scene into the first half-size target. The target is
// cleared with whatever clear colour the scene left.
static void drawBloomPass1(const Frame& frame) {
    const DemoTargets& targets = frame.targets;
    Canvaso::beginPass(*targets.bloom1);
    Canvaso::clearWithCurrentColor();
    Shader& bloom = Canvaso::applyProgram("bloom", frame.params);
    Canvaso::bindTexture(bloom, "colorbuffer", 0, colourOf(targets.scene));
    bloom.setUniform("vertical", 0);
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

// Vertical half into the mipmapped target, whose smaller levels then give the combining pass its
// glows. Nothing reads level 0 of it, only level 1 and the levels below, so the pass draws level 1
// straight away: the vertical blur and the 2x2 average that makes level 1 from level 0 in one kernel
// (see "bloom"), over a quarter of the pixels, and level 0 is left as it was. The program of the
// first half stays in use.
static constexpr int kBloomLevelRead = 1;

static void drawBloomPass2(const DemoTargets& targets) {
    Canvaso::beginPassIntoLevel(*targets.bloom2, kBloomLevelRead);
    Canvaso::clearWithCurrentColor();
    Shader& bloom = Canvaso::loadedShader("bloom", kUser);
    Canvaso::bindTexture(bloom, "colorbuffer", 0, colourOf(targets.bloom1));
    bloom.setUniform("vertical", 1);
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
    Canvaso::generateMipmapsBelow(colourOf(targets.bloom2), kBloomLevelRead);
}

// Both glow widths (mip levels 1 and 4 of the blurred buffer) and the "glass" smear over them, once
// per frame into the quarter-size glow target: the combining pass then reads one glow texel per
// pixel instead of three reads. Needs no parameters.
static void drawGlowPass(const DemoTargets& targets) {
    Canvaso::beginPass(*targets.glow);
    Shader& glow = Canvaso::useProgram("glow_mix");
    Canvaso::bindTexture(glow, "bloombuffer", 0, colourOf(targets.bloom2));
    Canvaso::bindTexture(glow, "glassTex", 1, Canvaso::loadedTexture("glass", kUser));
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

// While "p_jpeg" is 0 the final pass would show the combined picture unchanged, texel for pixel; when
// the window also has the post framebuffer's size, the combining pass draws straight into the window
// and saves that full-size copy. "post" rounds its result to the post framebuffer's 10 bits itself,
// so the window gets the very pixels the copy would give.
static bool combinesIntoWindow(const Frame& frame) {
    const Fbo& post = *frame.targets.post;
    return frame.params["p_jpeg"] == 0.0f && post.width == frame.width && post.height == frame.height;
}

// Scene, bloom, depth, "glass", "vinjetti" and the glow into the post framebuffer (or the window, see
// above). The material is bound after the parameters, so its values win over parameters of the same
// name; it does not become the renderer's current material.
static void drawCombinePass(const Frame& frame, bool intoWindow) {
    const DemoTargets& targets = frame.targets;
    if (intoWindow)
        Canvaso::beginWindowPass(frame.width, frame.height);
    else
        Canvaso::beginPass(*targets.post);
    Shader& post = Canvaso::applyProgram("post", frame.params);
    Canvaso::loadedMaterial("postprocess", kUser).bind();
    Canvaso::bindTexture(post, "colorbuffer", 0, colourOf(targets.scene));
    Canvaso::bindTexture(post, "bloombuffer", 1, colourOf(targets.bloom2));
    Canvaso::bindTexture(post, "depthbuffer", 2, *targets.scene->texture(1));
    Canvaso::bindTexture(post, "glassTex", 3, Canvaso::loadedTexture("glass", kUser));
    Canvaso::bindTexture(post, "vingette", 4, Canvaso::loadedTexture("vinjetti", kUser));
    Canvaso::bindTexture(post, "glowbuffer", 5, colourOf(targets.glow));
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

// Only while "p_jpeg" is not 0; otherwise the encode framebuffer keeps what it last held. The encoder
// reads only the picture, so the parameters are not applied to it.
static void drawEncodePass(const DemoTargets& targets) {
    Canvaso::beginPass(*targets.encode);
    Shader& encode = Canvaso::useProgram("jpgify_encode");
    Canvaso::bindTexture(encode, "buffer", 0, colourOf(targets.post));
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

// Into the window. The decode program always gets both pictures; "p_jpeg" tells it how much of the
// encoded one to show. At 0 it shows the clean picture unchanged, which the combining pass has then
// already drawn into the window (see above); the program is still put in use with its parameters, as
// the next frame expects.
static void drawFinalPass(const Frame& frame, bool combinedIntoWindow) {
    const DemoTargets& targets = frame.targets;
    Canvaso::beginWindowPass(frame.width, frame.height);
    Shader& decode = Canvaso::applyProgram("jpgify_decode", frame.params);
    Canvaso::bindTexture(decode, "buffer", 0, colourOf(targets.encode));
    Canvaso::bindTexture(decode, "colorbuffer", 1, colourOf(targets.post));
    if (!combinedIntoWindow) Canvaso::drawFullscreenQuad(Canvaso::Blend::Off);
}

void postProcess(const Frame& frame) {
    drawBloomPass1(frame);
    drawBloomPass2(frame.targets);
    drawGlowPass(frame.targets);
    const bool intoWindow = combinesIntoWindow(frame);
    drawCombinePass(frame, intoWindow);
    if (frame.params["p_jpeg"] != 0.0f) drawEncodePass(frame.targets);
    drawFinalPass(frame, intoWindow);
}

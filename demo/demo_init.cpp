// Demo initialisation in its fixed order: GL state, framebuffers, look-up tables, "cube", the scene
// table, then the "kasaus" scene's swarm mesh. The framebuffers are made at one size for the whole
// run (no resize); the look-up tables are loaded for the scenes' shaders, no pass here samples them.
// Shut-down undoes it in its own fixed order, with the asset maps and the renderer.
#include "demo/demo_init.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/builtin_meshes.h"
#include "assets/shader_processor.h"
#include "assets/texture.h"
#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "demo/scene_table.h"
#include "render/canvaso.h"
#include "render/fbo.h"

#include <algorithm>
#include <epoxy/gl.h>

static constexpr int kLutEdgeTexels = 32;
static constexpr int kBloomDivisor = 2;
// The nebula layers are soft gas: drawn at this fraction of the picture's width and height they cost a
// twenty-fifth of their full-size fill (a fifth divides 1280x720 and 1920x1080 exactly).
static constexpr int kNebulaDivisor = 5;

// The one depth format of the demo's targets: copying depth between them (some scenes bring the post
// target's into the scene's, the nebula layers take the scene's) needs the same format on both sides.
static FboTextureFormat depthFormat(int width, int height) {
    return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width, height, false};
}

// Colour + depth at full size: where the scenes and overlays draw.
static std::vector<FboTextureFormat> sceneFormats(int width, int height) {
    return {{GL_R11F_G11F_B10F, GL_RGBA, GL_UNSIGNED_INT, width, height, false}, depthFormat(width, height)};
}

static std::vector<FboTextureFormat> postFormats(int width, int height) {
    return {{GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT, width, height, false}, depthFormat(width, height)};
}

static std::vector<FboTextureFormat> bloomFormats(int width, int height, bool mipmaps) {
    return {{GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT, width, height, mipmaps}};
}

// The nebula layers: half floats, whose packing a software renderer does in a few instructions, where
// the scene's packed format takes many for each of the hundred and more layers blended into every
// texel (and keeps 6 bits of mantissa where these keep 10). The scene's depth format, so the scene
// depth can be brought down to it.
static std::vector<FboTextureFormat> nebulaFormats(int width, int height) {
    return {{GL_RGBA16F, GL_RGBA, GL_FLOAT, width, height, false}, depthFormat(width, height)};
}

// Float, so the encoded coefficients keep their sign and range.
static std::vector<FboTextureFormat> encodeFormats(int width, int height) {
    return {{GL_RGBA32F, GL_RGBA, GL_FLOAT, width, height, false}};
}

static Fbo* replaceFbo(Fbo*& slot, int width, int height, const std::vector<FboTextureFormat>& formats) {
    delete slot;
    slot = new Fbo(width, height, formats);
    return slot;
}

void makeDemoFramebuffers(int width, int height) {
    demo::pictureWidth = width;
    demo::pictureHeight = height;
    const int halfWidth = width / kBloomDivisor;
    const int halfHeight = height / kBloomDivisor;
    replaceFbo(demo::sceneFbo, width, height, sceneFormats(width, height));
    replaceFbo(demo::postFbo, width, height, postFormats(width, height));
    replaceFbo(demo::bloomFbo1, halfWidth, halfHeight, bloomFormats(halfWidth, halfHeight, false));
    replaceFbo(demo::bloomFbo2, halfWidth, halfHeight, bloomFormats(halfWidth, halfHeight, true));
    // The size of the blurred buffer's mip level 1, whose texels the glow pass writes one to one.
    const int glowWidth = std::max(1, halfWidth / kBloomDivisor);
    const int glowHeight = std::max(1, halfHeight / kBloomDivisor);
    replaceFbo(demo::glowFbo, glowWidth, glowHeight, bloomFormats(glowWidth, glowHeight, false));
    replaceFbo(demo::encodeFbo, width, height, encodeFormats(width, height));
    const int nebulaWidth = std::max(1, width / kNebulaDivisor);
    const int nebulaHeight = std::max(1, height / kNebulaDivisor);
    replaceFbo(demo::nebulaFbo, nebulaWidth, nebulaHeight, nebulaFormats(nebulaWidth, nebulaHeight));
}

void destroyDemoFramebuffers() {
    for (Fbo** fbo : {&demo::sceneFbo, &demo::postFbo, &demo::bloomFbo1, &demo::bloomFbo2, &demo::glowFbo,
                      &demo::encodeFbo, &demo::nebulaFbo}) {
        delete *fbo;
        *fbo = nullptr;
    }
}

void shutDownDemo(ShutDownFramebuffers framebuffers) {
    assets::clearAll();
    logger->debug("demo cleanup");
    delete processor;
    processor = nullptr;
    if (framebuffers == ShutDownFramebuffers::All) {
        destroyDemoFramebuffers();
    } else {
        delete demo::sceneFbo;
        demo::sceneFbo = nullptr;
    }
    Canvaso::cleanup();
}

static void loadColorLuts() {
    delete demo::colorLut;
    demo::colorLut = new Texture(true, false, GL_RGBA, "colorlut.png");
    demo::lutRegistry["colorlut"] = std::make_unique<Texture3D>(kLutEdgeTexels, GL_RGBA, "colorlut.png");
    demo::lutRegistry["colorlut_saturate"] =
        std::make_unique<Texture3D>(kLutEdgeTexels, GL_RGBA, "colorlut_saturate.png");
}

void demoInit(int width, int height) {
    logger->debug("demo init");
    Canvaso::setBaseState();

    makeDemoFramebuffers(width, height);
    loadColorLuts();
    assets::meshes.add(std::make_unique<CubeMesh>(), "cube");
    registerScenes();
    prepareKasaus();
    preparePalace();
}

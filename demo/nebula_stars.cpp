// The drawing routines several scenes share: a star field (one draw of star quads that the "stars"
// program spreads out by itself), a nebula cloud of additive layers of the "nebula" model spiralling
// away from each other, and a chain of fifteen clouds along a tumbling path. The callers choose the
// nebula material and keep the matrix stack; nothing here restores blending, depth writes or the top
// (face culling is left on, as the frame starts).
// Also where the layers land: the frame's nebula target, added to the scene once all are drawn.
#include "demo/scenes.h"

#include "assets/asset_map.h"
#include "assets/builtin_meshes.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "sync/param_caps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <epoxy/gl.h>
#include <glm/glm.hpp>

static constexpr int kChainClouds = 15;
// One instanced draw of this many quads takes about a second on the software renderer; the show
// asks for at most 6000 stars.
static constexpr int32_t kMaxStarCount = 100000;
// One draw per layer, each adding light over much of the frame; the show draws at most 60 layers.
static constexpr int32_t kMaxNebulaLayers = 240;

// Additive light without depth writes: every star and cloud layer adds to what is behind it.
static void enableAdditiveLight() {
    Canvaso::setBlend(Canvaso::Blend::Additive);
    Canvaso::setDepthWrite(false);
}

// The star quads: copies of the "quad" mesh side by side, corner c of copy k at vertex 4k + c, made
// at the first draw. One plain draw of the first copies places star k at copy k (the program takes
// the star from gl_VertexID as from gl_InstanceID), which a software renderer goes through faster
// than as many instances of "quad", each a pass of its vertex pipeline of its own.
static constexpr const char* kStarQuads = "star_quads";

static Mesh& starQuads() {
    if (Mesh* made = assets::meshes.find(kStarQuads)) return *made;
    assets::meshes.add(createQuadBunch(), kStarQuads);
    return *assets::meshes.find(kStarQuads);
}

void drawStars(ParamMap& params) {
    enableAdditiveLight();
    const int count = cappedCount("star_count", params["star_count"], kMaxStarCount);
    Canvaso::useMaterial("stars");
    // No per-star data on this side: the program places star k from k and the "p_" parameters.
    if (count <= 0) return;
    Mesh& quads = starQuads();
    if (int64_t(count) * 6 <= int64_t(quads.elementCount()))
        Canvaso::drawMeshElements(&quads, 6 * count, GL_TRIANGLES);
    else // more stars than copies: instances of the quad
        Canvaso::drawMesh(&Canvaso::loadedMesh("quad", "drawStars"), count, GL_TRIANGLES);
}

void drawNebula(ParamMap& params) {
    enableAdditiveLight();
    // The colour offset goes to the program in use at the location "nebula" has for it; the callers'
    // nebula materials all use that program.
    const Shader& nebula = Canvaso::loadedShader("nebula", "drawNebula");
    Canvaso::scale(glm::vec3(3.0f));
    Canvaso::setClipPlane(0, true);
    // The model's planes are one-sided and show from both sides.
    Canvaso::setCulling(false);

    // "nebula_size" is read again for every layer and compared as a float: 2.5 gives three layers.
    for (int64_t i = 0; float(i) < cappedLimit("nebula_size", params["nebula_size"], kMaxNebulaLayers); ++i) {
        // The turns stay on the top, so each layer starts where the last ended and they grow with i.
        for (int64_t k = 1; k <= 3; ++k) {
            Canvaso::translate(0.65f, 0.65f, 0.65f);
            Canvaso::rotate(float(k * i * i), 1.0f, 0.0f, 0.0f);
            Canvaso::rotate(float(k * i), 0.0f, 1.0f, 0.0f);
            Canvaso::rotate(float(k * i * i * i), 0.0f, 0.0f, 1.0f);
        }
        Canvaso::pushMatrix();
        Canvaso::setUniformInUse(nebula, "neb_color_offset", float(i) * params["neb_color_offset_ratio"]);
        Canvaso::translate(0.0f, 2.0f, 0.0f);
        Canvaso::drawModel("nebula");
        Canvaso::popMatrix();
    }
    Canvaso::setClipPlane(0, false);
    Canvaso::setCulling(true);
}

void drawNebulaChain(ParamMap& params) {
    for (int i = 0; i < kChainClouds; ++i) {
        params["neb_color_offset_ratio"] = float(i) * -0.005f;
        Canvaso::translate(-0.65f, -0.65f, -0.65f);
        Canvaso::rotate(float(i * i), 1.0f, 0.0f, 0.0f);
        Canvaso::rotate(float(i), 0.0f, 1.0f, 0.0f);
        Canvaso::rotate(float(i * i * i), 0.0f, 0.0f, 1.0f);
        Canvaso::pushMatrix();
        Canvaso::translate(0.0f, -4.0f, 0.0f);
        drawNebula(params);
        Canvaso::popMatrix();
    }
}

void beginNebulaLayers(const Frame& frame) {
    if (!frame.targets.nebula) return;
    // What is drawn so far hides the gas behind it there as well.
    Canvaso::copyDepth(*frame.targets.scene, *frame.targets.nebula);
    Canvaso::clearColourOnly(glm::vec4(0.0f));
}

// Binds the scene and puts "nebula_mix" in use, reading the layers.
static void beginNebulaMix(const Frame& frame) {
    Canvaso::beginPass(*frame.targets.scene);
    Shader& mix = Canvaso::useProgram("nebula_mix");
    Canvaso::bindTexture(mix, "layers", 0, *frame.targets.nebula->texture(0));
}

void addNebulaLayers(const Frame& frame) {
    if (!frame.targets.nebula) return;
    beginNebulaMix(frame);
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Additive);
    enableAdditiveLight();
}

// The scene's pixel columns (or rows) of `size` that a device-coordinate span from `low` to `high`
// touches at all, as [first, end); an empty or non-finite span gives an empty range.
static std::pair<int32_t, int32_t> touchedPixels(float low, float high, int32_t size) {
    if (!(low <= high)) return {0, 0};
    const auto pixel = [size](float device) {
        return (double(std::clamp(device, -1.0f, 1.0f)) + 1.0) * 0.5 * double(size);
    };
    return {int32_t(std::floor(pixel(low))), int32_t(std::ceil(pixel(high)))};
}

void addNebulaLayersOverBlack(const Frame& frame, const PictureArea& drawn) {
    if (!frame.targets.nebula) return;
    beginNebulaMix(frame);
    const int32_t width = frame.targets.scene->width, height = frame.targets.scene->height;
    // One pixel more on every side, so nothing drawn at the rectangle's very edge is written over.
    auto [x0, x1] = touchedPixels(drawn.x0, drawn.x1, width);
    auto [y0, y1] = touchedPixels(drawn.y0, drawn.y1, height);
    if (x0 < x1 && y0 < y1) {
        x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
        x1 = std::min(x1 + 1, width), y1 = std::min(y1 + 1, height);
    }
    // Limits are given at pixel centres, so whole pixels [ax, bx) x [ay, by) are drawn and no pixel
    // falls to two draws whatever the rounding.
    const auto draw = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, Canvaso::Blend blend) {
        if (bx <= ax || by <= ay) return;
        const auto centreX = [&](int32_t p) { return 2.0f * (float(p) + 0.5f) / float(width) - 1.0f; };
        const auto centreY = [&](int32_t p) { return 2.0f * (float(p) + 0.5f) / float(height) - 1.0f; };
        Canvaso::limitDrawingTo(centreX(ax), centreY(ay), centreX(bx - 1), centreY(by - 1));
        Canvaso::drawFullscreenQuad(blend);
    };
    draw(x0, y0, x1, y1, Canvaso::Blend::Additive);
    if (x0 < x1 && y0 < y1) {
        draw(0, 0, width, y0, Canvaso::Blend::Off);
        draw(0, y1, width, height, Canvaso::Blend::Off);
        draw(0, y0, x0, y1, Canvaso::Blend::Off);
        draw(x1, y0, width, y1, Canvaso::Blend::Off);
    } else {
        draw(0, 0, width, height, Canvaso::Blend::Off);
    }
    Canvaso::drawEverywhere();
    enableAdditiveLight();
}

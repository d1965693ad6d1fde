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

void returnToScene(const Frame& frame) {
    if (frame.targets.nebula) Canvaso::beginPass(*frame.targets.scene);
}

void continueNebulaLayers(const Frame& frame) {
    if (frame.targets.nebula) Canvaso::beginPass(*frame.targets.nebula);
}

void addNebulaLayers(const Frame& frame) {
    if (!frame.targets.nebula) return;
    Canvaso::beginPass(*frame.targets.scene);
    Shader& mix = Canvaso::useProgram("nebula_mix");
    Canvaso::bindTexture(mix, "layers", 0, *frame.targets.nebula->texture(0));
    Canvaso::drawFullscreenQuad(Canvaso::Blend::Additive);
    enableAdditiveLight();
}

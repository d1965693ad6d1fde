// Scene "kasaus": the whole "tree" scene, then a swarm of 10000 fireflies in one draw of points with
// shader "kasaus", which places and sizes every sprite itself from its vertex index. The draw goes
// through the "quad_bunch" mesh's vertex array (the core profile draws only with one bound). The
// swarm bypasses the renderer: no material, no camera uniforms, and the transform block exactly as
// the tree's last draw left it.
#include "demo/scenes.h"

#include "assets/asset_map.h"
#include "assets/builtin_meshes.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "render/canvaso.h"

// Units 0 to 7 belong to the drawing code; the swarm's sprite takes one the scene passes leave alone.
static constexpr int kBugsTextureUnit = 5;
static constexpr int kFireflies = 10000;

void prepareKasaus() {
    assets::meshes.add(createQuadBunch(), "quad_bunch");
}

void sceneKasaus(const Frame& frame) {
    ParamMap& params = frame.params;
    sceneTree(frame);

    const Shader& kasaus = Canvaso::applyProgram("kasaus", params);
    Canvaso::bindTexture(kasaus, "tex", kBugsTextureUnit, Canvaso::loadedTexture("bugs", "sceneKasaus"));
    Canvaso::drawPointSprites(Canvaso::loadedMesh("quad_bunch", "sceneKasaus"), kFireflies);
}

// The nine scenes and the drawing routines they share.
//
// THE SCENE CONTRACT (tests/scenes_b/scene_contract_test.cpp checks it for every scene)
//
// A scene receives:
//   - `frame`: the parameter map, the scene floats ("t" and 1.0), the frame's time, the seven targets
//     and the picture size (use it for the camera's aspect: useWindowPerspective in scene_camera.h);
//   - the scene framebuffer (`frame.targets.scene`) bound for reading and drawing with its full
//     viewport, cleared to opaque black with depth 1;
//   - depth testing on (GL_LESS), back faces culled (counter-clockwise fronts), blending in whatever
//     state the last pass left it: set it before drawing anything that blends;
//   - one identity matrix on the renderer's stack; the renderer's camera as the previous scene left
//     it: set the perspective and the look-at before the first draw.
// A scene may touch:
//   - the post framebuffer (`frame.targets.post`) as scratch: the "post" pass overwrites it later in
//     the frame (Canvaso::drawThroughScratch draws into it and lays the picture over the scene);
//   - the nebula framebuffer (`frame.targets.nebula`), through the nebula layer verbs below;
//   - texture units 0 to 7, blending, depth writes, culling and the clear colour, all through the
//     Canvaso pass verbs: no GL calls of its own;
//   - the matrix stack (pushes need no matching pops: composition resets it every frame) and entries
//     of the parameter map (a write lasts until the player's next update).
//   It must not write the bloom or encode framebuffers.
// A scene must leave:
//   - the scene framebuffer bound for drawing with its full viewport: the overlays land there;
//   - depth testing on with GL_LESS, back-face culling on with counter-clockwise fronts;
//   - at least the frame's matrix on the stack, and no GL error.
//   The clear colour it leaves is the one the first bloom pass clears with.
//
// Adding a scene: write `void sceneX(const Frame& frame)` here and in its own demo/scene_x.cpp, add
// its name to demo::kSceneNames (demo/show_names.h) and its function at the same place in
// demo/scene_table.cpp, and pick it by name in the timeline (`effect`).
#pragma once

#include "demo/frame.h"
#include "sync/param_map.h"

void sceneTree(const Frame& frame);
void sceneFullscreenEffu(const Frame& frame);
void sceneBuildingEffu(const Frame& frame);
void sceneMahal(const Frame& frame);
void sceneMahalTunnel(const Frame& frame);
void sceneRaymarched(const Frame& frame);
void sceneKasaus(const Frame& frame);
void sceneLopetus(const Frame& frame);
void sceneFinal(const Frame& frame);

// Once at start-up, after the scene table: makes the "quad_bunch" mesh the swarm draws.
void prepareKasaus();
// Once at start-up, after the meshes load: splits "tajmahal" into the marble and gold parts the palace
// scenes draw, "tajmahal_marble" and "tajmahal_gold" (nothing when the palace is not loaded).
void preparePalace();

// The tree's recursive drawer; reads "tree_scale" from the frame's parameter map at every node and
// draws all the diamonds in one instanced draw.
void drawBranch(ParamMap& params, int depth, int diamondBelow, float bend);

// Shared by "tree", "building_effu" and "lopetus".
void drawStars(ParamMap& params);
void drawNebula(ParamMap& params);
void drawNebulaChain(ParamMap& params);

// Where the nebula layers land. The gas is soft, so it is drawn into the frame's smaller nebula target
// and added to the scene with one filtered read: beginNebulaLayers brings the depth drawn so far down
// to that target, clears its colour and binds it; addNebulaLayers binds the scene, adds the layers and
// leaves additive light on without depth writes, as the drawers do. Without a nebula target in the
// frame the layers go straight into the scene and these do nothing.
void beginNebulaLayers(const Frame& frame);
void addNebulaLayers(const Frame& frame);
// A rectangle of the picture in device coordinates (-1..1 across, y up); empty when x1 < x0 or y1 < y0.
struct PictureArea {
    float x0, y0, x1, y1;
};
// addNebulaLayers for a scene that still holds its black clear outside `drawn`: there the sum is the
// layers themselves, so they are written without reading the scene back (a good share of a full-screen
// pass on a software renderer); inside, they are added. Each pixel is written by exactly one of the two.
void addNebulaLayersOverBlack(const Frame& frame, const PictureArea& drawn);

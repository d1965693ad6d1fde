// The nine scenes and the drawing routines they share. Each scene is called with the scene
// framebuffer bound and cleared, the matrix stack holding one identity matrix, depth testing and
// back-face culling on.
#pragma once

#include "sync/param_map.h"

void sceneTree(ParamMap& params, float t, float one);
void sceneFullscreenEffu(ParamMap& params, float t, float one);
void sceneBuildingEffu(ParamMap& params, float t, float one);
void sceneMahal(ParamMap& params, float t, float one);
void sceneMahalTunnel(ParamMap& params, float t, float one);
void sceneRaymarched(ParamMap& params, float t, float one);
void sceneKasaus(ParamMap& params, float t, float one);
void sceneLopetus(ParamMap& params, float t, float one);
void sceneFinal(ParamMap& params, float t, float one);

// Once at start-up, after the scene table: makes the "quad_bunch" mesh the swarm draws.
void prepareKasaus();

// The tree's recursive drawer; reads "tree_scale" through the frame's parameter map.
void drawBranch(int depth, int diamondBelow, float bend);

// Shared by "tree", "building_effu" and "lopetus".
void drawStars(ParamMap& params);
void drawNebula(ParamMap& params);
void drawNebulaChain(ParamMap& params);

// The nine scenes and the drawing routines they share. Each scene is called with the scene
// framebuffer bound and cleared, the matrix stack holding one identity matrix, depth testing and
// back-face culling on.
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

// The tree's recursive drawer; reads "tree_scale" from the frame's parameter map at every node.
void drawBranch(ParamMap& params, int depth, int diamondBelow, float bend);

// Shared by "tree", "building_effu" and "lopetus".
void drawStars(ParamMap& params);
void drawNebula(ParamMap& params);
void drawNebulaChain(ParamMap& params);

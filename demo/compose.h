// Frame composition: one set of parameter values becomes one finished picture in the window. Picks
// the scene from "effect", lets it draw into the scene framebuffer, lays the overlays over it and runs
// the post-processing chain. Presenting the picture is the main loop's job.
#pragma once

#include "sync/param_map.h"

// Renders one frame from `params`; the picture ends up in the default framebuffer.
void composeFrame(ParamMap& params);

// The start every scene may assume: the scene framebuffer bound and cleared to opaque black with its
// depth, depth testing on, back faces culled, one identity matrix on the renderer's stack.
void beginSceneFrame();

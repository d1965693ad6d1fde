// Frame composition: one set of parameter values becomes one finished picture in the window. Picks
// the scene from "effect", builds the frame's `Frame`, lets the scene draw into the scene framebuffer,
// lays the overlays over it and runs the post-processing chain. Presenting the picture is the main
// loop's job.
#pragma once

#include "demo/frame.h"
#include "sync/param_map.h"

// Renders one frame from `params` at `time`; the picture ends up in the default framebuffer.
void composeFrame(ParamMap& params, const FrameTime& time);
// The same without a clock (the frame's time reads zero).
void composeFrame(ParamMap& params);

// The Frame of `params` and the scene floats `t` and `one`: the demo's targets and picture size, and
// the time of the frame being composed. What composition hands the scene, the overlays and the passes.
Frame makeFrame(ParamMap& params, float t, float one);

// The start every scene may assume: the scene framebuffer bound and cleared to opaque black with its
// depth, depth testing on, back faces culled, one identity matrix on the renderer's stack.
void beginSceneFrame();

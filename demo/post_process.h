// The post-processing chain: half-size two-pass bloom, the quarter-size glow, the "post" combining pass, the optional
// JPEG-style encode ("p_jpeg" not 0) and the decode pass that writes the window. What each pass
// computes is in its shader file; this module only feeds the passes in their order.
#pragma once

#include "demo/frame.h"

// Turns the scene framebuffer's picture into the finished one in the default framebuffer.
void postProcess(const Frame& frame);

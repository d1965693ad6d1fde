// The one frame path every program shares: the player evaluates the parameters at the frame's time,
// then the frame is composed into the default framebuffer. Where the time comes from (the song, a
// fixed step, a developer's hand) is the caller's clock; presenting or reading back is the caller's.
// Also `Frame`: everything one frame is drawn from, handed to the scene, the overlays and each pass.
#pragma once

#include "sync/demo_player.h"
#include "sync/frame_clock.h"
#include "sync/param_map.h"

class Fbo;

// The seven off-screen targets of a frame (made by demo initialisation, one size for the whole run).
struct DemoTargets {
    Fbo* scene = nullptr;  // full size, colour + depth: every scene draws here, then the overlays
    Fbo* post = nullptr;   // full size, colour + depth: the "post" pass; free as scratch for scenes
    Fbo* bloom1 = nullptr; // half size: horizontal bloom
    Fbo* bloom2 = nullptr; // half size, mipmapped: vertical bloom
    Fbo* glow = nullptr;   // quarter size: both glow widths and the glass smear, for "post"
    Fbo* encode = nullptr; // full size, float: the JPEG-style encode pass
    Fbo* nebula = nullptr; // a fraction of the size, colour + depth: the scenes' nebula layers
};

// Everything one frame is drawn from. Frame composition builds it once per frame; scenes, overlays
// and post passes read the parameters, targets and size from here, never from the program's globals.
struct Frame {
    ParamMap& params;    // the parameter map of this frame; scenes may write entries for later draws
    float t = 0.0f;      // the scene callback's first float: the value of "t"
    float one = 1.0f;    // the scene callback's second float: 1.0 from composition
    FrameTime time;      // the song time, row and beat of the frame (zero when composed without a clock)
    DemoTargets targets; // where the frame is drawn
    int width = 0;       // the picture size in pixels: the last pass's viewport and the scenes' aspect
    int height = 0;
};

void renderFrame(DemoPlayer& player, const FrameTime& time);

// The one frame path every program shares: the player evaluates the parameters at the frame's time,
// then the frame is composed into the default framebuffer. Where the time comes from (the song, a
// fixed step, a developer's hand) is the caller's clock; presenting or reading back is the caller's.
#pragma once

#include "sync/demo_player.h"
#include "sync/frame_clock.h"

void renderFrame(DemoPlayer& player, const FrameTime& time);

// The gold logo of "raymarched" and "final", turning with "spin" and a wobble on the beat, seen from
// the timeline's camera. What surrounds it (a scratch pass, picture layers) is the scene's.
#pragma once

#include "demo/frame.h"
#include "sync/param_map.h"

// Pushes the logo's stage onto the matrix stack (a copy of the top, scaled by 2 and turned about y by
// "spin" + "tun_rot" * sin(2 pi "p_beat")) and sets the camera: 60 degrees, near 0.1, far 200, from
// ("camx", "camy", "camz") towards (0, "t_height", 0). The caller pops the stage.
void beginLogoStage(const Frame& frame);
// The logo itself on the stage: material "gold", scaled by 0.7, turned by "spin2" and stood up.
void drawGoldLogo(ParamMap& params);

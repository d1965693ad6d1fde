// The neon sky behind "fullscreen_effu", "mahal" and "raymarched": program "sky" on one full-screen
// quad into the bound target. Which material (if any) is current while it draws is the scene's choice.
#pragma once

#include "demo/frame.h"
#include "render/canvaso.h"

#include <glm/glm.hpp>

// Sets the scene camera (60 degrees, the frame's aspect, `nearPlane` to 100, from `eye` towards
// `target`) and draws the sky with it and the frame's parameters, over the pixels `depthLimit` keeps.
void drawSky(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane,
             Canvaso::DepthLimit depthLimit = Canvaso::DepthLimit::None);
// The same over every pixel, with `picture` (the target's size) laid over the sky pixel on texel as
// it stands wherever its alpha is above 0.
void drawSkyUnderPicture(const Frame& frame, glm::vec3 eye, glm::vec3 target, float nearPlane,
                         const Texture& picture);

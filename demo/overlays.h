// Overlays: the title, credit and greeting cards that the sync tracks fade over any scene. Draws at
// most one card per frame onto the bound framebuffer, before post-processing, so cards glow and get
// graded with the scene. Loading the card textures is the texture map's job.
#pragma once

#include "demo/frame.h"

class Texture;

// Draws onto the bound target the card "overlay" picks, placed by "ovr_x"/"ovr_y", faded by "ovr_alpha",
// added when "ovr_additive" is exactly 1; nothing when "overlay" truncates below 0 or to 11 and above.
void drawOverlays(const Frame& frame);

// `picture`'s level 0 decoded to linear values once (see Canvaso::linearCopy): overlay programs that read
// only level 0 give the same pixels from it, to 16-bit rounding, for less work per pixel.
const Texture& linearPicture(const Texture& picture);

// The demo's shared drawing state: the seven off-screen framebuffers made at start-up, the colour
// look-up tables and the picture size they were made for. Composition hands these to the passes
// through `Frame`; nothing draws from them directly.
#pragma once

#include "sync/param_map.h"

#include <map>
#include <memory>
#include <string>

class Fbo;
class Texture;
class Texture3D;

namespace demo {

extern Fbo* sceneFbo;  // full size, colour + depth: every scene draws here
extern Fbo* postFbo;   // full size, colour + depth: the "post" pass, and scratch for some scenes
extern Fbo* bloomFbo1; // half size: horizontal bloom
extern Fbo* bloomFbo2; // half size, mipmapped: vertical bloom
extern Fbo* glowFbo;   // quarter size (bloom level 1): the glow the "post" pass adds
extern Fbo* encodeFbo; // full size, float: the JPEG-style encode pass
extern Fbo* nebulaFbo; // a fraction of the size, colour + depth: nebula layers, added to the scene

extern Texture* colorLut;                                             // "colorlut.png" as a 2D texture
extern std::map<std::string, std::unique_ptr<Texture3D>> lutRegistry; // "colorlut", "colorlut_saturate"

// The picture size the framebuffers were made for (the window's), which every Frame carries.
extern int pictureWidth;
extern int pictureHeight;

} // namespace demo

// The demo's shared drawing state. Demo initialisation fills it once at start-up; shut-down deletes
// only the scene framebuffer, the rest goes with the process.
#include "demo/demo_state.h"

#include "assets/texture.h"
#include "render/fbo.h"

namespace demo {

Fbo* sceneFbo = nullptr;
Fbo* postFbo = nullptr;
Fbo* bloomFbo1 = nullptr;
Fbo* bloomFbo2 = nullptr;
Fbo* glowFbo = nullptr;
Fbo* encodeFbo = nullptr;
Fbo* nebulaFbo = nullptr;

Texture* colorLut = nullptr;
std::map<std::string, std::unique_ptr<Texture3D>> lutRegistry;

int pictureWidth = 0;
int pictureHeight = 0;

} // namespace demo

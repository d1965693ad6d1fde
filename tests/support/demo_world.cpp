// The demo's world for GL test suites.
#include "support/demo_world.h"

#include "assets/asset_map.h"
#include "demo/demo_init.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "support/gl_window.h"

#include <epoxy/gl.h>
#include <string>

namespace demoworld {

static std::string previousRoot;

void begin() {
    testgl::window();
    previousRoot = fsys::dataRoot;
    fsys::dataRoot = MOK_SOURCE_DIR "/data/";
    Canvaso::init(testgl::window());
}

void end() {
    shutDownDemo(ShutDownFramebuffers::All);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Unchanged files would otherwise be skipped when the next suite loads them.
    assets::textures.fileTimes.clear();
    assets::materials.fileTimes.clear();
    fsys::dataRoot = previousRoot;
}

} // namespace demoworld

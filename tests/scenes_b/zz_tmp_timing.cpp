/*
 * Renders each listed scene twelve times into the demo's scene framebuffer and prints its median
 * and fastest frame time in milliseconds. Setup runs once, then the cases share one GL context and
 * one parameter map, which is refilled per case. Nothing is asserted, so a slow scene shows only
 * in the printed table.
 */
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "support/gl_window.h"
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <epoxy/gl.h>
using SceneFunction = void (*)(ParamMap& params, float t, float one);
static void emptyScene(ParamMap&, float, float) {}
static void skyOnly(ParamMap& p, float, float) {
    Canvaso::useMaterial("sky"); Shader& s = *assets::shaders.find("sky"); s.use();
    Canvaso::perspective(60, 1280, 720, 0.1f, 100); Canvaso::lookAt(glm::vec3(0,2,10), glm::vec3(0,2,0));
    Canvaso::updateUniforms(s); s.applyParams(p); Canvaso::drawFullscreenQuad();
}
static void overlayOnce(ParamMap&, float, float) {
    Canvaso::drawOverlay(*demo::postFbo->texture(0), 0, 0, 1, 1, 1, "overlay");
}
// Draws 21 overlays from i = 20 down to 0, so the unshifted one lands last. With tree_scale 0.8, a
// grows from about 0.012 at i = 20 to 1 at i = 0.
static void echoes(ParamMap& p, float, float) {
    for (int i = 20; i >= 0; --i) { float a = std::pow(p["tree_scale"], float(i)); Canvaso::drawOverlay(*demo::postFbo->texture(0), i * 0.05f, i * 0.03f, a, a, 1, "overlay"); }
}
TEST(TmpTiming, Scenes) {
    testgl::window();
    // Must precede loadAll, which reads its files under this root.
    fsys::dataRoot = MOK_SOURCE_DIR "/data/";
    Canvaso::init(testgl::window());
    assets::loadAll();
    demoInit();
    ParamMap params; Canvaso::params = &params;
    struct C { const char* name; SceneFunction f; std::vector<std::pair<const char*, float>> p; };
    std::vector<C> cases = {
        {"empty", emptyScene, {}},
        {"sky", skyOnly, {}},
        {"overlay x1", overlayOnce, {}},
        {"echo .8", echoes, {{"tree_scale", 0.8f}}},
        {"raymarched", sceneRaymarched, {{"num_branch", 500}, {"camy", 2.5f}, {"camz", 11}, {"t_height", 0}, {"tree_scale", 1}, {"tun_rot", 0.12f}}},
        {"fullscreen s=.8", sceneFullscreenEffu, {{"num_branch", 6}, {"camy", 3}, {"camz", 12}, {"t_height", 0.5f}, {"tree_scale", 0.8f}, {"tweak", 5}, {"p_jump", 0.8f}, {"spin2", 1}, {"ovr_x", 0.05f}, {"ovr_y", 0.03f}}},
        {"fullscreen s=1", sceneFullscreenEffu, {{"num_branch", 12}, {"camy", 2}, {"camz", 10}, {"t_height", 2}, {"tree_scale", 1}}},
        {"mahal", sceneMahal, {{"camy", 14}, {"camz", 75}, {"t_height", 13}, {"tree_scale", 0.85f}, {"ovr_x", 0.03f}, {"ovr_y", 0.09f}, {"totalscale", 1}}},
        {"mahal s=1 cam10", sceneMahal, {{"camy", 2}, {"camz", 10}, {"t_height", 2}, {"tree_scale", 1}, {"totalscale", 1}}},
        {"tunnel", sceneMahalTunnel, {{"camy", 18}, {"camz", 85}, {"t_height", 24}, {"tree_scale", 0.9f}, {"moveup", 15}, {"feed_hue", 100}, {"ovr_y", 0.025f}, {"totalscale", 1}}},
        {"final", sceneFinal, {{"camy", 1.5f}, {"camz", 11}, {"ovr_alpha", 1}}},
    };
    for (auto& c : cases) {
        // Drops the previous case's values, so a setting such as num_branch can't carry over into
        // a scene that doesn't list it.
        params.clear();
        for (auto& kv : c.p) params[kv.first] = kv.second;
        std::vector<double> ms;
        for (int frame = 0; frame < 12; ++frame) {
            params["p_time"] = frame * 0.05f; params["p_beat"] = frame * 0.1f;
            demo::sceneFbo->bind(GL_FRAMEBUFFER); demo::sceneFbo->setViewport();
            glClearColor(0,0,0,1); glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST); glEnable(GL_CULL_FACE);
            // Leaves exactly one identity matrix, whatever the previous scene left on the stack.
            Canvaso::model->clear(); Canvaso::pushIdentity();
            // Waits for the clear and earlier work, keeping them out of the sample. The second
            // glFinish makes the time cover the drawing itself, not just the issuing of commands.
            glFinish();
            auto t0 = std::chrono::steady_clock::now();
            c.f(params, 0, 1);
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        // With 12 sorted samples this index is 6, the upper of the two middle values. A slow first
        // frame sorts to the end and barely affects it.
        printf("%-20s median %7.1f ms  fastest %7.1f\n", c.name, ms[ms.size() / 2], ms[0]);
    }
}

// The one fixture of the scene suites: the demo's world on the test window with every asset of data/
// loaded and demo initialisation run (framebuffers, built-in meshes, scene table), a fresh parameter
// map per test, and a frame started as composition starts it. Suites add their own recording of draws.
#pragma once

#include "assets/asset_map.h"
#include "assets/texture.h"
#include "demo/compose.h"
#include "demo/demo_init.h"
#include "demo/scenes.h"
#include "render/canvaso.h"
#include "support/demo_world.h"
#include "support/gl_window.h"
#include "sync/scene.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace scenetest {

using SceneFunction = void (*)(const Frame& frame);

class SceneFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        assets::prefetchTextureFolder(); // as the programs start: the images decode ahead
        assets::loadAll();
        demoInit(testgl::window().width(), testgl::window().height());
    }

    static void TearDownTestSuite() {
        sceneTable.clear();
        demoworld::end();
    }

    void SetUp() override {
        Canvaso::params = &params;
        startFrame();
    }

    void TearDown() override {
        Canvaso::setDrawRecorder(nullptr);
        Canvaso::params = nullptr;
    }

    // A frame as composition starts it (the scene framebuffer bound and cleared, depth testing and
    // back-face culling on, one identity matrix on the stack), from blending off and depth writes on.
    void startFrame() {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        beginSceneFrame();
    }

    // The Frame composition would hand a scene for this test's map.
    Frame frame(float t = 0.0f) { return makeFrame(params, t, 1.0f); }

    // Starts a frame and runs `scene` on it with "t" from the map, as composition calls it.
    void runScene(SceneFunction scene) {
        startFrame();
        scene(frame(params["t"]));
    }

    ParamMap params;
};

} // namespace scenetest

// The demo's frame passes set up for a test suite: the data root on the repository's data/, Canvaso on
// the test window, the post-processing and overlay programs, the "postprocess" material, the "glass"
// and "vinjetti" textures and 1280 x 720 demo framebuffers. Each test gets a fresh parameter map and
// the scene table it had before.
#pragma once

#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "support/demo_world.h"
#include "support/gl_window.h"
#include "sync/scene.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace demotest {

// Reads the RGBA float pixel (x, y) of `fbo`'s first colour attachment.
inline std::vector<float> readFloatPixel(Fbo& fbo, int x, int y) {
    fbo.bind(GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return testgl::readFloatPixels(x, y, 1, 1);
}

class DemoFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        for (const char* name : {"bloom", "glow_mix", "post", "jpgify_encode", "jpgify_decode", "overlay",
                                 "overlay_uncut", "overlay_linear"})
            assets::shaders.add(std::make_unique<Shader>(std::string("shaders/") + name + ".glsl"), name);
        fsys::DataFile materialFile("materials/postprocess.mat");
        auto material = std::make_unique<Material>();
        ASSERT_TRUE(material->parse("postprocess", materialFile.getText()));
        assets::materials.add(std::move(material), "postprocess");
        for (const char* name : {"glass", "vinjetti"}) loadTexture(name);
        makeDemoFramebuffers(testgl::window().width(), testgl::window().height());
    }

    static void TearDownTestSuite() { demoworld::end(); }

    void SetUp() override {
        Canvaso::params = &params;
        savedTable = sceneTable;
    }

    void TearDown() override {
        Canvaso::setDrawRecorder(nullptr);
        Canvaso::params = nullptr;
        sceneTable = savedTable;
    }

    // A texture of the data directory under its base name, as the texture map stores it.
    static void loadTexture(const std::string& name) {
        assets::textures.add(
            std::make_unique<Texture>(true, true, GL_SRGB8_ALPHA8, "textures/" + name + ".png"), name);
    }

    ParamMap params;

private:
    std::vector<Scene> savedTable;
};

} // namespace demotest

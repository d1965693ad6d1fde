// A renderer set up for one test: the data root on the render fixtures, Canvaso initialised on the test
// window, the probe shaders loaded, and a small colour + depth framebuffer to draw into and read back.
// Everything the test put into the asset maps is cleared again afterwards.
#pragma once

#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace rendertest {

constexpr int kTargetSize = 64;

class CanvasoTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = fsys::dataRoot;
        fsys::dataRoot = MOK_FIXTURES_DIR "/render/";
        Canvaso::init(testgl::window());
        Canvaso::params = &params;
        for (const char* name : {"probe", "probe_other", "passthrough", "overlay"}) loadShader(name);
        target = std::make_unique<Fbo>(
            kTargetSize, kTargetSize,
            std::vector<FboTextureFormat>{
                {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kTargetSize, kTargetSize, false},
                {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, kTargetSize, kTargetSize, false}});
        target->bind(GL_FRAMEBUFFER);
        target->setViewport();
        // GL state is shared by every test of the process; start each from the same one.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        Canvaso::setDrawRecorder(nullptr);
        target.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        assets::materials.clear();
        assets::textures.clear();
        assets::shaders.clear();
        assets::meshes.clear();
        Canvaso::cleanup();
        Canvaso::params = nullptr;
        fsys::dataRoot = previousRoot;
    }

    static void loadShader(const std::string& name) {
        assets::shaders.add(std::make_unique<Shader>("shaders/" + name + ".glsl"), name);
    }

    // Parses `text` as the material `name` and stores it; the test fails if the text does not parse.
    static void addMaterial(const std::string& name, const std::string& text) {
        auto material = std::make_unique<Material>();
        ASSERT_TRUE(material->parse(name, text)) << text;
        assets::materials.add(std::move(material), name);
    }

    // A float uniform of `shader`'s program as OpenGL holds it now.
    static float uniformValue(const std::string& shader, const std::string& uniform) {
        const Shader* program = assets::shaders.find(shader);
        float value = -1.0f;
        glGetUniformfv(program->program->id, program->uniformLocation(uniform), &value);
        return value;
    }

    ParamMap params;
    std::unique_ptr<Fbo> target;

private:
    std::string previousRoot;
};

} // namespace rendertest

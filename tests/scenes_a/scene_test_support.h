// The four scenes "tree", "building_effu", "kasaus" and "lopetus" set up for a test suite: the real
// data/ (their shaders, materials, meshes and the "bugs" texture, loaded by the asset maps' own
// loaders), Canvaso on the test window, the demo framebuffers and the swarm mesh. Every test starts a
// frame as composition does and records what each draw sent through the renderer.
#pragma once

#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "demo/compose.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "platform/fsys.h"
#include "render/camera.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "support/demo_world.h"
#include "support/gl_window.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace scenetest {

// One draw as the renderer saw it, with the float uniform the test asked to watch (NaN when the
// program has no such uniform).
struct Draw {
    std::string model;
    std::string material;
    glm::mat4 top{1.0f};
    int instances = 1;
    float watched = 0.0f;
};

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        ASSERT_TRUE(assets::textures.load("bugs.png"));
        for (const char* shader :
             {"shiny", "nebula", "stars", "donitsi", "walls", "ribbon", "gold2", "kasaus"}) {
            assets::shaders.load(std::string(shader) + ".glsl");
            ASSERT_TRUE(assets::shaders.find(shader)->program) << shader << " does not build";
        }
        for (const char* material : {"shiny", "nebula", "nebula2", "nebula3", "nebula4", "donitsi", "stars",
                                     "walls", "ribbon", "ribbon_end", "gold2"})
            ASSERT_TRUE(assets::materials.load(std::string(material) + ".mat")) << material;
        for (const char* mesh : {"diamond.kpl", "donut.kpl", "nebula.kpl", "ribbon.kpl", "building.obj"})
            ASSERT_TRUE(assets::meshes.load(mesh)) << mesh;
        makeDemoFramebuffers(testgl::window().width(), testgl::window().height());
        prepareKasaus();
    }

    static void TearDownTestSuite() { demoworld::end(); }

    // A frame as composition starts it: the scene framebuffer bound and cleared, depth testing and
    // back-face culling on, additive blending off, one identity matrix on the stack.
    void SetUp() override {
        Canvaso::params = &params;
        demo::frameParams = &params;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        beginSceneFrame();
        Canvaso::setDrawRecorder([this](const Canvaso::DrawRecord& record) {
            draws.push_back(
                Draw{record.model, record.material, record.top, record.instances, watchedValue()});
        });
    }

    void TearDown() override {
        Canvaso::setDrawRecorder(nullptr);
        Canvaso::params = nullptr;
        demo::frameParams = nullptr;
    }

    // The draws whose model (or, for the star field's mesh drawn by pointer, material) is `name`.
    std::vector<Draw> drawsOf(const std::string& name) const {
        std::vector<Draw> found;
        for (const Draw& draw : draws)
            if (draw.model == name || (draw.model.empty() && draw.material == name)) found.push_back(draw);
        return found;
    }

    // The draws in order as runs of "model/material xcount", e.g. "nebula/nebula x60".
    std::vector<std::string> drawRuns() const {
        std::vector<std::string> runs;
        std::string last;
        int count = 0;
        auto flush = [&] {
            if (count > 0) runs.push_back(last + " x" + std::to_string(count));
        };
        for (const Draw& draw : draws) {
            const std::string key = draw.model + "/" + draw.material;
            if (key != last) {
                flush();
                last = key;
                count = 0;
            }
            ++count;
        }
        flush();
        return runs;
    }

    // The float uniform `watchedUniform` of the program in use at each draw.
    float watchedValue() const {
        if (watchedUniform.empty()) return 0.0f;
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        const GLint location = glGetUniformLocation(GLuint(program), watchedUniform.c_str());
        if (location < 0) return std::numeric_limits<float>::quiet_NaN();
        float value = 0.0f;
        glGetUniformfv(GLuint(program), location, &value);
        return value;
    }

    ParamMap params;
    std::vector<Draw> draws;
    std::string watchedUniform;
};

inline glm::vec3 translationOf(const glm::mat4& m) {
    return glm::vec3(m[3]);
}

} // namespace scenetest

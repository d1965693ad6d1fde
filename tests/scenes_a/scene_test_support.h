// The four scenes "tree", "building_effu", "kasaus" and "lopetus" on the shared scene fixture: every
// test starts a frame as composition does and records what each draw sent through the renderer, with
// the value of one watched uniform.
#pragma once

#include "assets/material.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "demo/demo_state.h"
#include "render/camera.h"
#include "render/fbo.h"
#include "render/matrix_stack.h"
#include "support/scene_fixture.h"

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
    int elements = 0; // of a draw of part of a mesh; 0 for the whole mesh
};

class SceneTest : public SceneFixture {
protected:
    static void SetUpTestSuite() {
        SceneFixture::SetUpTestSuite();
        for (const char* shader :
             {"shiny", "nebula", "stars", "donitsi", "walls", "ribbon", "gold2", "kasaus"})
            ASSERT_TRUE(assets::shaders.find(shader) && assets::shaders.find(shader)->program)
                << shader << " does not build";
    }

    // Every draw is recorded with the watched uniform's value at that moment.
    void SetUp() override {
        SceneFixture::SetUp();
        Canvaso::setDrawRecorder([this](const Canvaso::DrawRecord& record) {
            draws.push_back(Draw{record.model, record.material, record.top, record.instances, watchedValue(),
                                 record.elements});
        });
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

    std::vector<Draw> draws;
    std::string watchedUniform;
};

inline glm::vec3 translationOf(const glm::mat4& m) {
    return glm::vec3(m[3]);
}

} // namespace scenetest

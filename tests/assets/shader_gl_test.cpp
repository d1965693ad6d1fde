// Shader builds in a real context: both stages from one file, the "p_" names and blocks a build
// reports to its listeners, a failing fragment stage, rebuilds and their caches, and applyParams.
#include "asset_test_support.h"
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "support/gl_window.h"
#include "sync/param_names.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the uniform back from the GL program rather than from the shader's caches. For a name the
// program lacks, glGetUniformfv writes nothing and the result stays -1, while an existing uniform
// that was never set reads as 0. The shader must have a program, as program is used unchecked.
float uniformValue(const Shader& shader, const char* name) {
    float value = -1.0f;
    glGetUniformfv(shader.program->id, glGetUniformLocation(shader.program->id, name), &value);
    return value;
}

// Runs the action with stderr captured and returns what it wrote. GoogleTest permits one stderr
// capture at a time, so the action must not start another.
std::string captured(const std::function<void()>& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

class ShaderBuild : public ::testing::Test {
protected:
    // The wiring the renderer makes: each build's "p_" names become parameters of a map.
    void SetUp() override {
        testgl::window();
        // The lambda holds a pointer to this fixture, so its number is kept for TearDown to
        // unregister it.
        listener = assets::addShaderBuildListener([this](const Shader& shader) {
            ++builds;
            registerParamNames(params, shader.paramNames);
        });
    }
    void TearDown() override {
        // assets::shaders and the listener list outlive a test. The listener has to go before the
        // fixture does, or a later build would call into a destroyed object; clearing the map
        // keeps shaders from leaking into the next test.
        assets::removeShaderBuildListener(listener);
        assets::shaders.clear();
    }

    ParamMap params;
    int builds = 0;
    int listener = 0;
};

TEST_F(ShaderBuild, BothStagesBuildAndParamUniformsAreRegistered) {
    assettest::DataRoot root(assettest::fixtureRoot());
    // Set before the load, so that registration meets an entry that already exists and has to
    // leave its 4.0 alone.
    params["p_speed"] = 4.0f;

    EXPECT_TRUE(assets::shaders.load("params.glsl"));
    Shader* shader = assets::shaders.find("params");
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->program, nullptr);
    EXPECT_TRUE(shader->program->linked);
    // Loading is expected to leave the newly built program in use; nothing here calls use().
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(GLuint(inUse), shader->program->id);
    // The kept source has its includes expanded, seen by the included "// top" line with its CR LF
    // end, but carries no #version line.
    EXPECT_EQ(shader->source.find("#version"), std::string::npos);
    EXPECT_NE(shader->source.find("// top\r\n"), std::string::npos);

    EXPECT_FLOAT_EQ(params.at("p_speed"), 4.0f); // an existing parameter keeps its value
    EXPECT_EQ(params.count("p_"), 1u);           // registered, though never uploaded
    EXPECT_EQ(params.count("p_offsets[0]"), 1u); // arrays come back with their first index
    EXPECT_EQ(params.count("q_speed"), 0u);
    // The three are "p_speed", "p_" and "p_offsets[0]", so no other uniform was registered.
    EXPECT_EQ(params.size(), 3u);
    EXPECT_EQ(builds, 1) << "listeners hear of each successful build once";
    EXPECT_TRUE(shader->uniformBlockNames.empty());
}

TEST_F(ShaderBuild, ABuildReportsTheUniformBlocksItsProgramDeclares) {
    assettest::DataRoot root(assettest::fixtureRoot());
    Shader shader("shaders/blocks.glsl");
    ASSERT_NE(shader.program, nullptr);
    EXPECT_TRUE(shader.declaresBlock("TransformMatrices"));
    EXPECT_TRUE(shader.declaresBlock("LightArray"));
    EXPECT_FALSE(shader.declaresBlock("Missing"));
}

TEST_F(ShaderBuild, FailingFragmentStageIsReportedAndStoredWithoutProgram) {
    assettest::DataRoot root(assettest::fixtureRoot());
    // A failed compile still counts as loaded: the entry is stored with a null program, and
    // callers must check program rather than the result of load().
    bool stored = false;
    std::string log = captured([&] { stored = assets::shaders.load("broken_fs.glsl"); });

    EXPECT_TRUE(stored);
    EXPECT_NE(log.find("Loading shader: shaders/broken_fs.glsl\n"), std::string::npos) << log;
    EXPECT_NE(log.find("GLSL: FS: "), std::string::npos) << log;
    EXPECT_EQ(log.find("GLSL: VS: "), std::string::npos) << log;
    EXPECT_NE(log.find("Shader 'shaders/broken_fs.glsl' compilation failed\n"), std::string::npos) << log;
    EXPECT_LT(log.find("GLSL: FS: "), log.find("compilation failed"));
    Shader* shader = assets::shaders.find("broken_fs");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->program, nullptr);
    // Without a program the lookup answers -1 instead of dereferencing null.
    EXPECT_EQ(shader->uniformLocation("anything"), -1);
    EXPECT_EQ(builds, 0) << "a failed build reports nothing";
}

TEST_F(ShaderBuild, OnlyASuccessfulRebuildEmptiesTheCaches) {
    assettest::TempDataRoot root;
    const std::string file = root.path("shaders/rebuild.glsl");
    // SCALE is left undefined here. Each version of the file puts its own definition in front, so
    // the three builds differ only in what SCALE stands for: p_first, an undeclared name, then
    // p_later.
    const std::string stages =
        "#ifdef VERTEX\nlayout(location = 0) in vec4 position;\n"
        "void main() { gl_Position = position * SCALE; }\n#endif\n"
        "#ifdef FRAGMENT\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";
    assettest::writeText(file, "uniform float p_first;\n#define SCALE p_first\n" + stages);
    Shader shader("shaders/rebuild.glsl");
    ASSERT_NE(shader.program, nullptr);
    const GLuint firstProgram = shader.program->id;
    // Both lookups miss on purpose: the misses are cached as well, and those two entries are what
    // the checks after each rebuild look for.
    EXPECT_EQ(shader.uniformLocation("p_later"), -1);
    EXPECT_EQ(shader.uniformBlockIndex("TransformMatrices"), -1);

    assettest::writeText(file, "#define SCALE undefinedName\n" + stages);
    EXPECT_FALSE(captured([&] { EXPECT_FALSE(shader.build()); }).empty());
    // After a failed rebuild the old program stays, so the caches that describe it must stay too.
    EXPECT_EQ(shader.program->id, firstProgram);
    EXPECT_EQ(shader.locations.count("p_later"), 1u);
    EXPECT_EQ(shader.blockIndices.count("TransformMatrices"), 1u);

    assettest::writeText(file, "uniform float p_later;\n#define SCALE p_later\n" + stages);
    EXPECT_TRUE(shader.build());
    EXPECT_NE(shader.program->id, firstProgram);
    EXPECT_TRUE(shader.locations.empty());
    EXPECT_TRUE(shader.blockIndices.empty());
    // The first program had cached -1 for this name. Had that entry survived the rebuild, the
    // uniform would never be found in the new program.
    EXPECT_NE(shader.uniformLocation("p_later"), -1);
    EXPECT_EQ(params.count("p_later"), 1u);
}

TEST_F(ShaderBuild, ApplyParamsSetsOnlyParamUniformsTheProgramHas) {
    assettest::DataRoot root(assettest::fixtureRoot());
    Shader shader("shaders/params.glsl");
    ASSERT_NE(shader.program, nullptr);
    // One entry for each case: "p_speed" is set, "p_" is too short, "q_speed" and "speed" lack the
    // prefix, and "p_absent" has no uniform in the program.
    ParamMap values{{"p_speed", 2.5f}, {"p_", 7.0f}, {"q_speed", 3.0f}, {"p_absent", 1.0f}, {"speed", 9.0f}};

    shader.use();
    shader.applyParams(values);

    EXPECT_FLOAT_EQ(uniformValue(shader, "p_speed"), 2.5f);
    // Zero is the value linking gives a uniform; the helper's -1 would mean that the program has
    // no such uniform.
    EXPECT_FLOAT_EQ(uniformValue(shader, "p_"), 0.0f);
    EXPECT_FLOAT_EQ(uniformValue(shader, "q_speed"), 0.0f);
    // Only names of three or more characters starting with "p_" were asked for, absent ones cached.
    EXPECT_EQ(shader.locations.size(), 2u);
    EXPECT_EQ(shader.locations.at("p_absent"), -1);
    EXPECT_NE(shader.locations.at("p_speed"), -1);
}

TEST_F(ShaderBuild, SetUniformSetsAFloatAndIgnoresAbsentNames) {
    assettest::DataRoot root(assettest::fixtureRoot());
    Shader shader("shaders/params.glsl");
    shader.use();
    // Unlike applyParams, setUniform takes any name, with or without the "p_" prefix.
    shader.setUniform("q_speed", 1.25f);
    shader.setUniform("not_there", 1.0f);
    EXPECT_FLOAT_EQ(uniformValue(shader, "q_speed"), 1.25f);
    // GL keeps an error until it is read, so this covers the earlier calls of the test as well as
    // the absent name.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

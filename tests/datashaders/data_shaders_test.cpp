// The shipped shader and material files against the real loaders: every file of data/shaders/
// links without compiler complaints and declares the transform block with the renderer's layout,
// and every file of data/materials/ parses and names only shaders, uniforms, parents and textures
// that exist. New data files are covered by simply being there.
#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "platform/fsys.h"
#include "render/canvaso.h"
#include "support/demo_world.h"
#include "support/gl_window.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Sorted because a directory listing comes in no fixed order, and failures should appear in the
// same order on each run.
std::vector<std::string> filesOf(const std::string& folder) {
    std::vector<std::string> names;
    fsys::listFiles(fsys::buildDataPath(folder), names);
    std::sort(names.begin(), names.end());
    return names;
}

// Assets are looked up by base name, without folder or extension, so the texture check needs the
// names in that form. Textures are checked only by the presence of their file; nothing here
// decodes them.
std::set<std::string> baseNamesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& file : filesOf(folder)) names.insert(fsys::baseName(file));
    return names;
}

// Both folders are loaded once for the suite, and the tests only read the results: the two counts,
// the captured log and the global asset maps. A test that changed those maps would affect the ones
// after it.
class DataFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        shadersLoaded = assets::shaders.loadAssets();
        materialsLoaded = assets::materials.loadAssets();
        // The log joins both streams, stderr first, so its lines are not in the order they were
        // printed. The text no longer reaches the console by itself, which is why the checks print
        // it when they fail.
        loadLog = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite() { demoworld::end(); }

    static inline int shadersLoaded = 0;
    static inline int materialsLoaded = 0;
    static inline std::string loadLog;
};

TEST_F(DataFiles, EveryShaderLinksWithoutCompilerMessages) {
    std::vector<std::string> files = filesOf("shaders/");
    ASSERT_FALSE(files.empty());
    // The loader's count must match the folder's. This does not stop the test, so the loop below
    // can still name the file that is missing.
    EXPECT_EQ(shadersLoaded, int(files.size()));
    for (const std::string& file : files) {
        Shader* shader = assets::shaders.find(fsys::baseName(file));
        ASSERT_NE(shader, nullptr) << file;
        EXPECT_TRUE(shader->program && shader->program->linked) << file << " does not link";
    }
    // A compiler log (warnings included) is printed as "GLSL: VS|FS: ..."; a linker one as "PROGRAM:".
    EXPECT_EQ(loadLog.find("GLSL: "), std::string::npos) << loadLog;
    // The search covers the log of the whole load, so a shader that links but draws a warning
    // fails here as well.
    EXPECT_EQ(loadLog.find("PROGRAM: "), std::string::npos) << loadLog;
}

TEST_F(DataFiles, TransformBlockHasTheRendererLayoutAndBindingPoint) {
    struct Member {
        const char* name;
        GLint offset;
    };
    // Offsets are in bytes. A mat4 takes 64, so the last member runs from 576 to 640, which is the
    // block size expected below. The jump from 0 to 128 leaves room for a member this list does
    // not check.
    const Member members[] = {
        {"viewMatrix", 0},    {"projectionMatrix", 128}, {"modelViewProjectionMatrix", 320},
        {"modelMatrix", 448}, {"normalMatrix", 512},     {"modelViewInverseMatrix", 576}};
    int withBlock = 0;
    for (const auto& [name, shader] : assets::shaders.assetsByName) {
        // A shader without a program is passed over here, since the link test already reports it.
        if (!shader || !shader->program) continue;
        GLuint id = shader->program->id;
        GLuint block = glGetUniformBlockIndex(id, "TransformMatrices");
        if (block == GL_INVALID_INDEX) continue;
        ++withBlock;
        GLint size = 0, binding = -1;
        glGetActiveUniformBlockiv(id, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        glGetActiveUniformBlockiv(id, block, GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(size, 640) << name;
        EXPECT_EQ(binding, 0) << name;
        for (const Member& member : members) {
            // Set to the invalid index beforehand, so a name the program does not know is skipped
            // and not queried for an offset.
            GLuint index = GL_INVALID_INDEX;
            glGetUniformIndices(id, 1, &member.name, &index);
            if (index == GL_INVALID_INDEX) continue; // the file names its members differently
            GLint offset = -1;
            glGetActiveUniformsiv(id, 1, &index, GL_UNIFORM_OFFSET, &offset);
            EXPECT_EQ(offset, member.offset) << name << ": " << member.name;
        }
    }
    // Without this the test would pass with nothing checked if the block were renamed in the
    // shaders.
    EXPECT_GT(withBlock, 0);
}

TEST_F(DataFiles, EveryMaterialParsesAndNamesWhatExists) {
    std::vector<std::string> files = filesOf("materials/");
    ASSERT_FALSE(files.empty());
    // As with the shaders, the count is compared first and the loop then names the file. The load
    // log is shown because it may hold the parser's reason.
    EXPECT_EQ(materialsLoaded, int(files.size())) << loadLog;
    const std::set<std::string> textures = baseNamesOf("textures/");
    for (const std::string& file : files) {
        Material* material = assets::materials.find(fsys::baseName(file));
        ASSERT_NE(material, nullptr) << file << " did not parse";
        Shader* shader = assets::shaders.find(material->shaderName);
        // This one stops the test, because the uniform checks below need the program's id. The
        // checks on parents, uniforms and textures go on after a failure, so one run lists many
        // mistakes.
        ASSERT_TRUE(shader && shader->program) << file << ": shader '" << material->shaderName << "'";
        for (const std::string& parent : material->parents)
            EXPECT_NE(assets::materials.find(parent), nullptr) << file << ": parent " << parent;
        // A value the program does not have is silently dropped at bind: almost always a typo.
        for (const auto& [uniform, value] : material->uniforms) {
            // The location is also -1 for a uniform that is declared but has no effect on the
            // output, as the GLSL compiler may drop it. Such a value fails here like a misspelt
            // one.
            EXPECT_NE(glGetUniformLocation(shader->program->id, uniform.c_str()), -1)
                << file << " sets '" << uniform << "', which shader '" << material->shaderName << "' lacks";
            if (value.type == kUniformTexture2d) {
                EXPECT_EQ(textures.count(value.textureName), 1u) << file << ": texture " << value.textureName;
            }
            // A 3D texture value is refused whatever it names, while a 2D one has to name an
            // existing texture file.
            EXPECT_NE(value.type, kUniformTexture3d) << file << ": " << uniform << " cannot be bound";
        }
    }
}

} // namespace

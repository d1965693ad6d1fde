// Material binding in a real context, read back with glGetUniform*: texture units in name order from
// unit 8, every value type, parents overridden by nearer materials, recursion and missing parents.
#include "asset_test_support.h"
#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "support/fatal.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test parses small material texts into the global material map, binds one material and reads
// the resulting program and texture state back from GL. SetUp builds what the texts refer to: the
// fixture shader and some tiny textures. The maps are global, so TearDown empties them and the
// next test can use the same names again. The expected log is compared as a whole in most tests,
// so an extra warning fails them too.
class MaterialBind : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::window();
        // The root is local to SetUp: only the shader load below reads fixture files, and the
        // previous root is back before the test body runs.
        assettest::DataRoot root(assettest::fixtureRoot());
        assets::shaders.load("material.glsl");
        shader = assets::shaders.find("material");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the shader
        // and its program without checking them.
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->program, nullptr);
        for (const char* name : {"ta", "tb", "tc"})
            assets::textures.add(std::make_unique<Texture>(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE), name);
    }
    void TearDown() override {
        assets::materials.clear();
        assets::textures.clear();
        assets::shaders.clear();
    }

    // The map owns the material; the raw pointer is taken before the move empties the unique_ptr
    // and holds until TearDown clears the map. Parents need not exist yet at this point, as they
    // are looked up by name at bind.
    Material* addMaterial(const std::string& name, const std::string& text) {
        auto material = std::make_unique<Material>();
        EXPECT_TRUE(material->parse(name, text));
        Material* stored = material.get();
        assets::materials.add(std::move(material), name);
        return stored;
    }

    // Binds with the material's program in use, as the renderer does, and returns the log.
    std::string bind(Material* material) {
        // Done before the capture starts, so the returned text holds only what bind itself wrote.
        shader->use();
        ::testing::internal::CaptureStderr();
        material->bind();
        return ::testing::internal::GetCapturedStderr();
    }

    GLint intUniform(const char* name) {
        // For a name that is no active uniform the location is -1, GL reports an error and writes
        // nothing, so the result stays -1 and cannot pass for unit 8.
        GLint value = -1;
        glGetUniformiv(shader->program->id, glGetUniformLocation(shader->program->id, name), &value);
        return value;
    }
    std::vector<float> floatUniform(const char* name, int count) {
        // GL writes as many floats as the uniform's own type has, whatever `count` says, so the
        // buffer has room for a vec4 and is cut to size only afterwards.
        std::vector<float> values(4, -1.0f);
        glGetUniformfv(shader->program->id, glGetUniformLocation(shader->program->id, name), values.data());
        values.resize(size_t(count));
        return values;
    }
    GLuint textureOnUnit(int unit) {
        GLint bound = 0;
        // The 2D binding is queried for the active unit, so the unit is selected first; it stays
        // selected afterwards.
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return GLuint(bound);
    }
    GLuint textureId(const char* name) { return assets::textures.find(name)->id; }

    Shader* shader = nullptr;
};

TEST_F(MaterialBind, TexturesTakeUnitsFromEightInNameOrderAndEveryTypeIsSet) {
    // The text lists b before a, yet a gets unit 8 and b unit 9: names decide, not the order of
    // lines.
    Material* m = addMaterial("m", "shader material\nuniforms:\n"
                                   "texture2d b tb\ntexture2d a ta\n"
                                   "float k 1.5\nint n 3\nvec2 v2 1 2\nvec3 v3 3 4 5\nvec4 v4 6 7 8 9\n");
    EXPECT_EQ(bind(m), "");

    EXPECT_EQ(intUniform("a"), 8);
    EXPECT_EQ(intUniform("b"), 9);
    EXPECT_EQ(textureOnUnit(8), textureId("ta"));
    EXPECT_EQ(textureOnUnit(9), textureId("tb"));
    EXPECT_EQ(floatUniform("k", 1), std::vector<float>{1.5f});
    EXPECT_EQ(intUniform("n"), 3);
    EXPECT_EQ(floatUniform("v2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(floatUniform("v3", 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(floatUniform("v4", 4), (std::vector<float>{6, 7, 8, 9}));
    EXPECT_EQ(m->nextTextureUnit, 10);
}

TEST_F(MaterialBind, NearerMaterialsWinAndAncestorsAreSetFirst) {
    addMaterial("p", "shader material\nuniforms:\ntexture2d a ta\nfloat k 1\nint n 5\n");
    // k stands in both materials and n only in p, so 2 and 5 together show an override beside an
    // inherited value.
    Material* c = addMaterial("c", "shader material\nof p\nuniforms:\nfloat k 2\ntexture2d b tb\n");
    EXPECT_EQ(bind(c), "");

    EXPECT_EQ(floatUniform("k", 1), std::vector<float>{2.0f});
    EXPECT_EQ(intUniform("n"), 5);
    // The parent's texture is set before the material's own, so it takes the first unit.
    EXPECT_EQ(intUniform("a"), 8);
    EXPECT_EQ(intUniform("b"), 9);
    EXPECT_EQ(textureOnUnit(8), textureId("ta"));
    EXPECT_EQ(textureOnUnit(9), textureId("tb"));
}

TEST_F(MaterialBind, EarlierParentWinsOverLaterParent) {
    addMaterial("p1", "shader material\nuniforms:\nfloat k 1\n");
    addMaterial("p2", "shader material\nuniforms:\nfloat k 2\nint n 4\n");
    // Both parents set k and the one listed first decides, giving 1; n comes from p2 alone, so the
    // later parent still contributes.
    Material* c = addMaterial("c", "shader material\nof p1\nof p2\nuniforms:\n");
    EXPECT_EQ(bind(c), "");
    EXPECT_EQ(floatUniform("k", 1), std::vector<float>{1.0f});
    EXPECT_EQ(intUniform("n"), 4);
}

TEST_F(MaterialBind, CycleWarnsOnceAndEachMaterialContributesOnce) {
    addMaterial("p", "shader material\nof c\nuniforms:\ntexture2d a ta\nfloat k 1\n");
    Material* c = addMaterial("c", "shader material\nof p\nuniforms:\ntexture2d b tb\nfloat k 2\n");
    std::string log = bind(c);
    // The walk goes from c to p and back to c, and the warning names the material that was reached
    // a second time.
    EXPECT_EQ(log, "WARNING: Recursive material dependency 'c' detected!\n");
    EXPECT_EQ(floatUniform("k", 1), std::vector<float>{2.0f});
    EXPECT_EQ(intUniform("a"), 8);
    EXPECT_EQ(intUniform("b"), 9);
    EXPECT_EQ(c->nextTextureUnit, 10); // each texture bound once
}

TEST_F(MaterialBind, MissingParentWarnsAtEveryBind) {
    Material* c = addMaterial("c", "shader material\nof ghost\nuniforms:\nfloat k 3\n");
    const std::string warning = "WARNING: Invalid material parent 'ghost' in c\n";
    // The second bind repeats the warning, so the failed lookup is not remembered, and the
    // material's own k is still set.
    EXPECT_EQ(bind(c), warning);
    EXPECT_EQ(bind(c), warning);
    EXPECT_EQ(floatUniform("k", 1), std::vector<float>{3.0f});
}

TEST_F(MaterialBind, Texture3dUniformIsFatalAtBind) {
    // The parser accepts texture3d, so the type is refused only when the material is bound.
    Material* m = addMaterial("m", "shader material\nuniforms:\ntexture3d lut ta\n");
    shader->use();
    EXPECT_FATAL(m->bind(), "Unsupported uniform type 0x6 as lut!");
}

} // namespace

// Demo initialisation: the seven framebuffers at the window size with half-size bloom (odd sizes
// truncate), the look-up tables, the built-in meshes replacing loaded ones, the scene table in
// "effect" order and the global GL state every frame starts from.
#include "assets/builtin_meshes.h"

#include "demo_test_support.h"

#include <tuple>

namespace {

// One texture's level 0 size and internal format plus its minification filter. The zeros stay in
// place if a query fails, and they match none of the values expected below.
struct TextureLevel {
    GLint width = 0, height = 0, depth = 0, internalFormat = 0, minFilter = 0;
};

// Leaves the texture bound to the target on the active unit. The target has to be the one the
// texture was created with, so the look-up cubes go through GL_TEXTURE_3D and framebuffer
// attachments through GL_TEXTURE_2D.
TextureLevel levelOf(GLenum target, GLuint id) {
    TextureLevel level;
    glBindTexture(target, id);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &level.width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &level.height);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &level.depth);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.internalFormat);
    glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &level.minFilter);
    return level;
}

struct ExpectedAttachment {
    GLint width, height, internalFormat, minFilter;
};

// The ASSERT checks return from this helper alone, so after a missing framebuffer the calling test
// still goes on to check the others.
void expectAttachments(const char* label, Fbo* fbo, int width, int height,
                       const std::vector<ExpectedAttachment>& expected) {
    SCOPED_TRACE(label);
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(fbo->width, width);
    EXPECT_EQ(fbo->height, height);
    // Has to hold before the loop, which indexes the framebuffer's textures by the length of the
    // expected list.
    ASSERT_EQ(fbo->textures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        TextureLevel level = levelOf(GL_TEXTURE_2D, fbo->texture(unsigned(i))->id);
        EXPECT_EQ(std::tie(level.width, level.height, level.internalFormat, level.minFilter),
                  std::tie(expected[i].width, expected[i].height, expected[i].internalFormat,
                           expected[i].minFilter))
            << "attachment " << i;
    }
}

TEST(DemoFramebuffers, HaveTheirFormatsAndBloomAtTheTruncatedHalfSize) {
    testgl::window();
    struct Case {
        int width, height, halfWidth, halfHeight, glowWidth, glowHeight, nebulaWidth, nebulaHeight;
    };
    // Width, height, then the half, glow and nebula sizes. For 641 x 361 the half size is 320 x
    // 180, the glow half of that again, 160 x 90, and the nebula a fifth, 128 x 72. At 3 x 2 the
    // glow and nebula divisions would give 0, so the expected size stops at 1.
    for (const Case& c :
         {Case{1281, 720, 640, 360, 320, 180, 256, 144}, Case{1280, 720, 640, 360, 320, 180, 256, 144},
          Case{641, 361, 320, 180, 160, 90, 128, 72}, Case{3, 2, 1, 1, 1, 1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Called again for each size without destroying the previous set, so a repeated call must
        // leave the globals at the new size.
        makeDemoFramebuffers(c.width, c.height);
        const int w = c.width, h = c.height, hw = c.halfWidth, hh = c.halfHeight;
        // The list follows attachment order: colour is texture 0, depth is texture 1.
        expectAttachments("scene", demo::sceneFbo, w, h,
                          {{w, h, GL_R11F_G11F_B10F, GL_LINEAR}, {w, h, GL_DEPTH_COMPONENT24, GL_LINEAR}});
        expectAttachments("post", demo::postFbo, w, h,
                          {{w, h, GL_RGB10_A2, GL_LINEAR}, {w, h, GL_DEPTH_COMPONENT24, GL_LINEAR}});
        expectAttachments("bloom 1", demo::bloomFbo1, hw, hh, {{hw, hh, GL_R11F_G11F_B10F, GL_LINEAR}});
        expectAttachments("bloom 2", demo::bloomFbo2, hw, hh,
                          {{hw, hh, GL_R11F_G11F_B10F, GL_LINEAR_MIPMAP_LINEAR}});
        // The glow target has the size of the blurred buffer's mip level 1, which it copies texel for pixel.
        expectAttachments("glow", demo::glowFbo, c.glowWidth, c.glowHeight,
                          {{c.glowWidth, c.glowHeight, GL_R11F_G11F_B10F, GL_LINEAR}});
        expectAttachments("encode", demo::encodeFbo, w, h, {{w, h, GL_RGBA32F, GL_LINEAR}});
        // Half floats and the scene's depth format at the truncated fifth of the size, so the scene depth can
        // be brought down to it.
        const int nw = c.nebulaWidth, nh = c.nebulaHeight;
        expectAttachments("nebula", demo::nebulaFbo, nw, nh,
                          {{nw, nh, GL_RGBA16F, GL_LINEAR}, {nw, nh, GL_DEPTH_COMPONENT24, GL_LINEAR}});
    }
    destroyDemoFramebuffers();
}

// Saves and restores the global data root and scene table around each test. The tests call
// demoInit themselves, so they can first put assets or GL state in its way.
class DemoInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::window();
        previousRoot = fsys::dataRoot;
        fsys::dataRoot = MOK_SOURCE_DIR "/data/";
        savedTable = sceneTable;
        // Starting from an empty table keeps entries from elsewhere out of the exact comparison of
        // names.
        sceneTable.clear();
    }
    // Runs after a failed ASSERT too, when the look-up table may still be null; deleting null does
    // nothing. Resetting the pointer keeps a later test from seeing a deleted texture.
    void TearDown() override {
        destroyDemoFramebuffers();
        delete demo::colorLut;
        demo::colorLut = nullptr;
        demo::lutRegistry.clear();
        assets::meshes.clear();
        sceneTable = savedTable;
        fsys::dataRoot = previousRoot;
    }
    std::string previousRoot;
    std::vector<Scene> savedTable;
};

// The position in the table is what "effect" selects, so reordering entries changes which scene
// plays: an effect of 2.9 truncates to 2, "building_effu".
TEST_F(DemoInitTest, FillsTheSceneTableInEffectOrder) {
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
    std::vector<std::string> names;
    for (const Scene& scene : sceneTable) {
        names.push_back(scene.name);
        EXPECT_TRUE(bool(scene.callback)) << scene.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tree", "fullscreen_effu", "building_effu", "mahal",
                                               "mahal_tunnel", "raymarched", "kasaus", "lopetus", "final"}));
}

TEST_F(DemoInitTest, MakesWindowSizedFramebuffersAndTheLookUpTables) {
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
    EXPECT_EQ(demo::sceneFbo->width, currentWindowSettings.width);
    EXPECT_EQ(demo::sceneFbo->height, currentWindowSettings.height);
    EXPECT_EQ(demo::bloomFbo2->width, currentWindowSettings.width / 2);

    ASSERT_NE(demo::colorLut, nullptr);
    TextureLevel flat = levelOf(GL_TEXTURE_2D, demo::colorLut->id);
    // The flat table has as many texels as each cube below: 1024 * 32 = 32 * 32 * 32 = 32768.
    EXPECT_EQ(std::tie(flat.width, flat.height, flat.internalFormat), std::make_tuple(1024, 32, GL_RGBA));
    EXPECT_EQ(flat.minFilter, GL_LINEAR);
    ASSERT_EQ(demo::lutRegistry.size(), 2u);
    for (const char* name : {"colorlut", "colorlut_saturate"}) {
        SCOPED_TRACE(name);
        // Stops before the subscript below, which would insert an empty entry for a missing name
        // and then dereference it.
        ASSERT_EQ(demo::lutRegistry.count(name), 1u);
        TextureLevel cube = levelOf(GL_TEXTURE_3D, demo::lutRegistry[name]->id);
        EXPECT_EQ(std::tie(cube.width, cube.height, cube.depth), std::make_tuple(32, 32, 32));
    }
}

// Tetrahedra take the two names first, so a mesh that was not replaced fails its dynamic_cast. The
// null checks come before the casts because a cast of null also gives null, which would hide
// whether the mesh was missing or of the wrong type.
TEST_F(DemoInitTest, BuiltInMeshesReplaceLoadedOnesOfTheSameName) {
    assets::meshes.add(std::make_unique<TetraMesh>(), "cube");
    assets::meshes.add(std::make_unique<TetraMesh>(), "quad_bunch");
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
    ASSERT_NE(assets::meshes.find("cube"), nullptr);
    ASSERT_NE(assets::meshes.find("quad_bunch"), nullptr);
    EXPECT_NE(dynamic_cast<CubeMesh*>(assets::meshes.find("cube")), nullptr);
    EXPECT_NE(dynamic_cast<MultiQuadMesh*>(assets::meshes.find("quad_bunch")), nullptr);
}

TEST_F(DemoInitTest, SetsTheGlobalDepthAndCullState) {
    // Each setting starts at a value other than the expected one. Less, back and counter-clockwise
    // are GL's own defaults, so without this the checks would pass even if demoInit set nothing.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
    GLint depthFunc = 0, cullFace = 0, frontFace = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(depthFunc, GL_LESS);
    EXPECT_EQ(cullFace, GL_BACK);
    EXPECT_EQ(frontFace, GL_CCW);
    // GL keeps an error flag until it is read, so this also catches an error raised earlier,
    // inside demoInit.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

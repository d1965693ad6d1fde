// Scene "kasaus": the whole tree, then the swarm. The swarm's draw bypasses the renderer, so the
// recorder cannot see it; a primitives-generated query can. Restarted at every recorded draw, the
// query's last interval holds the tree's last draw and everything after it: exactly one more draw of
// 10000 points, one per firefly, shows up there and nowhere else. The GL state after the scene shows
// who drew last: program "kasaus", unit 5 active with "bugs" and "tex" = 5.
#include "scene_test_support.h"

#include "assets/texture.h"

namespace {

using scenetest::SceneTest;

constexpr GLuint kFireflies = 10000;

class KasausTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        glGenQueries(1, &query);
        params["num_branch"] = 3.0f;
        params["tree_scale"] = 1.0f;
        params["totalscale"] = 1.0f;
        params["star_count"] = 50.0f;
        params["camz"] = 14.0f;
    }

    void TearDown() override {
        glDeleteQueries(1, &query);
        SceneTest::TearDown();
    }

    // Runs `scene`, counting the primitives generated from its last recorded draw to its end.
    GLuint primitivesFromLastRecordedDraw(scenetest::SceneFunction scene) {
        bool counting = false;
        Canvaso::setDrawRecorder([&](const Canvaso::DrawRecord& record) {
            draws.push_back(scenetest::Draw{record.model, record.material, record.top, record.instances, 0.0f,
                                            record.elements});
            if (counting) glEndQuery(GL_PRIMITIVES_GENERATED);
            glBeginQuery(GL_PRIMITIVES_GENERATED, query);
            counting = true;
        });
        scene(frame());
        EXPECT_TRUE(counting);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        return primitives;
    }

    GLuint query = 0;
};

TEST_F(KasausTest, SwarmIsOneDrawOfAPointPerFireflyAfterTheWholeTree) {
    const GLuint treeTail = primitivesFromLastRecordedDraw(sceneTree);
    const std::vector<std::string> treeRuns = drawRuns();
    draws.clear();
    const GLuint kasausTail = primitivesFromLastRecordedDraw(sceneKasaus);
    EXPECT_EQ(drawRuns(), treeRuns); // the tree, draw for draw, and nothing through the renderer after it
    EXPECT_EQ(kasausTail, treeTail + kFireflies);
    // The points are drawn through the mesh's vertex array: it holds a quad of four per firefly.
    EXPECT_EQ(GLuint(assets::meshes.find("quad_bunch")->elementCount()), 6 * kFireflies);
}

TEST_F(KasausTest, SwarmLeavesItsProgramAndSpriteBound) {
    sceneKasaus(frame());
    GLint program = 0, activeUnit = 0, boundTexture = 0, sampler = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    const Shader* kasaus = assets::shaders.find("kasaus");
    glGetUniformiv(kasaus->program->id, kasaus->uniformLocation("tex"), &sampler);
    EXPECT_EQ(GLuint(program), kasaus->program->id);
    EXPECT_EQ(activeUnit, GL_TEXTURE5);
    EXPECT_EQ(GLuint(boundTexture), assets::textures.find("bugs")->id);
    EXPECT_EQ(sampler, 5);
}

} // namespace

// Scene "tree": "num_branch" picks the depth (only 1 to 19 grow a tree, and depth n draws 2^n - 2
// diamonds), "tree_scale" compounds down to the deepest diamonds, each child sits where its offset and
// turns put it, and the nebula, star field, chain and donut follow in their order.
#include "scene_test_support.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <map>

namespace {

using scenetest::SceneTest;

// An absolute bound, applied alike to matrix elements, whose translations run to about 15 units
// here, and to eye coordinates.
constexpr float kTolerance = 1e-4f;

// glm indexes a matrix by column first, so a failure prints "column,row"; "3,1" is the y of the
// translation.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], kTolerance) << c << "," << r;
}

// The scene's root: the frame's identity scaled by "totalscale", moved and turned by "spin".
glm::mat4 treeRoot(float totalScale, float spin) {
    // The scale comes first, so it also stretches the offset below: a total scale of 1.5 puts the
    // root at (0, -7.5, -15). The spin comes last and turns the tree about its own axis without
    // moving the root.
    glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(totalScale));
    m = glm::translate(m, glm::vec3(0.0f, -5.0f, -10.0f));
    return glm::rotate(m, spin, glm::vec3(0.0f, 1.0f, 0.0f));
}

class TreeTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Unit scales leave each test to change just the factor it measures. The "camz" of 14 is
        // also the number behind the colour offset expected in the draw order test.
        params["totalscale"] = 1.0f;
        params["tree_scale"] = 1.0f;
        params["camz"] = 14.0f;
    }
};

TEST_F(TreeTest, NumBranchGrowsTwoToTheNMinusTwoDiamondsOnlyFromOneToNineteen) {
    struct Case {
        float numBranch;
        size_t diamonds;
    };
    // 3 and 3.9 both give 2^3 - 2 = 6, so the fraction is dropped, and 0.99 counts as 0. Depth 1
    // is accepted but still gives 2^1 - 2 = 0. 3.0e9 lies beyond the range of a 32-bit int.
    for (const Case& c : {Case{3.0f, 6}, Case{3.9f, 6}, Case{1.0f, 0}, Case{2.0f, 2}, Case{5.0f, 30},
                          Case{0.0f, 0}, Case{0.99f, 0}, Case{20.0f, 0}, Case{-3.0f, 0}, Case{3.0e9f, 0}}) {
        SCOPED_TRACE("num_branch " + std::to_string(c.numBranch));
        // The recorder only appends, so without this the counts of earlier cases would add up.
        draws.clear();
        params["num_branch"] = c.numBranch;
        sceneTree(frame());
        const std::vector<scenetest::Draw> diamonds = drawsOf("diamond");
        EXPECT_EQ(diamonds.size(), c.diamonds);
        for (const scenetest::Draw& diamond : diamonds) EXPECT_EQ(diamond.material, "shiny");
    }
}

TEST_F(TreeTest, TreeScaleCompoundsDownToTheDeepestDiamonds) {
    params["num_branch"] = 4.0f;
    params["spin"] = 0.3f;
    params["tree_scale"] = 0.5f;
    sceneTree(frame());
    // Depth 4: the root draws none, then 2 diamonds at scale s^2, 4 at s^3 and 8 at s^4.
    std::map<float, int> diamondsPerScale;
    // The length of the first column is the diamond's whole scale, whatever its turns. Rounding to
    // four decimals lets floats that differ by rounding share one map key.
    for (const scenetest::Draw& diamond : drawsOf("diamond"))
        ++diamondsPerScale[std::round(glm::length(glm::vec3(diamond.top[0])) * 1e4f) / 1e4f];
    EXPECT_EQ(diamondsPerScale, (std::map<float, int>{{0.25f, 2}, {0.125f, 4}, {0.0625f, 8}}));

    // At 0 every diamond, however deep, collapses to a point.
    draws.clear();
    params["tree_scale"] = 0.0f;
    sceneTree(frame());
    // 2 + 4 + 8 diamonds; the count is asserted first because the loop below would pass on an
    // empty list.
    ASSERT_EQ(drawsOf("diamond").size(), 14u);
    for (const scenetest::Draw& diamond : drawsOf("diamond"))
        EXPECT_EQ(glm::mat3(diamond.top), glm::mat3(0.0f));
}

TEST_F(TreeTest, ChildrenSitAtTheirOffsetsAndTurns) {
    params["num_branch"] = 2.0f;
    params["spin"] = 0.4f;
    params["totalscale"] = 1.5f;
    const float s = 0.8f;
    params["tree_scale"] = s;
    // A bend of 0 cancels every turn and leaves the plain offsets; 0.7 brings in the turns and the
    // bend's share of the offsets.
    for (float bend : {0.0f, 0.7f}) {
        SCOPED_TRACE("branch " + std::to_string(bend));
        draws.clear();
        params["branch"] = bend;
        sceneTree(frame());
        const std::vector<scenetest::Draw> diamonds = drawsOf("diamond");
        ASSERT_EQ(diamonds.size(), 2u);

        // The scale s enters three times: here, in each child's offset, and on the diamond itself.
        // With s = 0.8 and a total scale of 1.5 a diamond ends at 1.5 * 0.8 * 0.8 = 0.96.
        const glm::mat4 root = glm::scale(treeRoot(1.5f, 0.4f), glm::vec3(s));
        glm::mat4 first = glm::translate(root, glm::vec3(s, 2.0f * bend * s, 1.5f * s));
        // The turns must be applied in the order x, y, z, since rotations do not commute. The
        // second child has no y turn.
        first = glm::rotate(first, 0.5f * bend, glm::vec3(1, 0, 0));
        first = glm::rotate(first, -0.15f * bend, glm::vec3(0, 1, 0));
        first = glm::rotate(first, -0.1f * bend, glm::vec3(0, 0, 1));
        glm::mat4 second = glm::translate(root, glm::vec3(-bend * s, 2.0f * s, -1.5f * s));
        second = glm::rotate(second, -0.5f * bend, glm::vec3(1, 0, 0));
        second = glm::rotate(second, -0.1f * bend, glm::vec3(0, 0, 1));
        // The comparison relies on draw order: the first child's diamond is recorded before the
        // second's.
        expectMatrixNear(diamonds[0].top, glm::scale(first, glm::vec3(s)));
        expectMatrixNear(diamonds[1].top, glm::scale(second, glm::vec3(s)));
    }
}

TEST_F(TreeTest, NebulaStarsChainAndDonutFollowInOrder) {
    params["star_count"] = 200.0f;
    params["num_branch"] = 2.0f;
    struct Case {
        float progress;
        std::vector<std::string> runs;
    };
    // The stars' entry begins with a slash because that mesh is drawn by pointer and has no model
    // name. The two nebula runs stay apart because their materials differ.
    const std::vector<std::string> withoutDonut = {"diamond/shiny x2", "nebula/nebula x60", "/stars x1",
                                                   "nebula/nebula2 x45", "quad/nebula_mix x1"};
    std::vector<std::string> withDonut = withoutDonut;
    withDonut.push_back("donut/donitsi x1");
    // The two values sit on either side of the threshold: the donut appears at exactly 1, not just
    // below it.
    for (const Case& c : {Case{0.999f, withoutDonut}, Case{1.0f, withDonut}}) {
        SCOPED_TRACE("p_progress " + std::to_string(c.progress));
        draws.clear();
        params["p_progress"] = c.progress;
        sceneTree(frame());
        EXPECT_EQ(drawRuns(), c.runs);
        EXPECT_EQ(drawsOf("stars")[0].elements, 6 * 200) << "one draw of 200 star quads";
        EXPECT_EQ(params["nebula_size"], 3.0f);
        EXPECT_EQ(params["p_neb_structs"], 0.2f);
        // With "camz" at 14 this is -0.07.
        EXPECT_EQ(params["neb_color_offset_ratio"], 14.0f * -0.005f);
    }
}

TEST_F(TreeTest, WithoutATreeTheNebulaHangsUnscaledUnderTheRoot) {
    params["num_branch"] = 0.0f;
    params["tree_scale"] = 0.25f; // must not reach the nebula when no tree is drawn
    params["spin"] = 0.6f;
    params["p_time"] = 4.0f;
    sceneTree(frame());
    // The match is by model, so draws with the "nebula2" material are in the list too; only the
    // first draw is compared.
    const std::vector<scenetest::Draw> nebula = drawsOf("nebula");
    ASSERT_FALSE(nebula.empty());
    // Layer 0: three steps of 0.65 and 2 up, all under the nebula's scale of 3, no turns.
    glm::mat4 expected = glm::rotate(treeRoot(1.0f, 0.6f), -0.8f * 0.6f, glm::vec3(0, 1, 0));
    // This move precedes the scale and so is not tripled: at time 4 it is -1 - 0.6 = -1.6. The
    // next move follows the scale, so its 1.95 (3 * 0.65) becomes 5.85.
    expected = glm::translate(expected, glm::vec3(0.0f, -1.0f - 0.15f * 4.0f, 0.0f));
    expected = glm::scale(expected, glm::vec3(3.0f));
    expected = glm::translate(expected, glm::vec3(1.95f, 3.95f, 1.95f));
    expectMatrixNear(nebula[0].top, expected);
}

TEST_F(TreeTest, SecondCameraStartsAtTheOriginAndRecedesWithTime) {
    params["camx"] = 4.0f;
    params["camy"] = 2.0f;
    params["camz"] = 14.0f;
    struct Case {
        float time;
        float k;
    };
    // k is the fraction of the camera parameters that the eye has reached: at time 100 it stands
    // at (2, 1, 7), half of (4, 2, 14).
    for (const Case& c : {Case{0.0f, 0.0f}, Case{100.0f, 0.5f}}) {
        params["p_time"] = c.time;
        sceneTree(frame());
        const glm::vec3 eye = Canvaso::sceneCamera->pos;
        EXPECT_NEAR(eye.x, 4.0f * c.k, kTolerance);
        EXPECT_NEAR(eye.y, 2.0f * c.k, kTolerance);
        EXPECT_NEAR(eye.z, 14.0f * c.k, kTolerance);
    }
}

} // namespace

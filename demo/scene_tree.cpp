// Scene "tree": a recursive, twisting tree of "diamond" nodes, a large nebula beneath it, a star field
// and a nebula chain seen from a second camera that recedes as time runs, and a spinning "donut" once
// "p_progress" reaches 1. No state between frames; the GL state it leaves (additive blending, no depth
// writes) and the matrices left on the stack are for frame composition to reset.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "render/camera.h"
#include "render/canvaso.h"
#include "render/matrix_stack.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

// Deeper trees hold 2^depth diamonds; 19 levels is already half a million diamonds.
static constexpr int kMaxBranchDepth = 19;
// The "diamond" model lies within 0.5 of its origin (the girdle); a little room on top.
static constexpr float kDiamondReach = 0.55f;
// The "donut" lies within 1.32 of its centre (ring radius 1 plus the tube's 0.32).
static constexpr float kDonutReach = 1.4f;

static void setSceneCamera(const Frame& frame, glm::vec3 eye, float targetHeight) {
    useWindowPerspective(frame, 60.0f, 0.1f, 1000.0f);
    Canvaso::lookAt(eye, glm::vec3(0.0f, targetHeight, 0.0f));
}

// The two children are not mirror images: the first is offset by bend in y and turned about three
// axes, the second offset by bend in x and turned about two. Every diamond's model matrix is gathered
// in drawing order (a node before its children).
static void placeBranch(ParamMap& params, int depth, int diamondBelow, float bend,
                        std::vector<glm::mat4>& diamonds) {
    if (depth <= 0) return;
    const float s = params["tree_scale"];
    // Stays on the caller's top: the scale compounds with every level.
    Canvaso::scale(glm::vec3(s, s, s));
    if (depth < diamondBelow) diamonds.push_back(Canvaso::model->top());
    Canvaso::pushMatrix();
    Canvaso::pushMatrix();

    Canvaso::translate(s, 2.0f * bend * s, 1.5f * s);
    Canvaso::rotate(0.5f * bend, 1.0f, 0.0f, 0.0f);
    Canvaso::rotate(-0.15f * bend, 0.0f, 1.0f, 0.0f);
    Canvaso::rotate(-0.1f * bend, 0.0f, 0.0f, 1.0f);
    placeBranch(params, depth - 1, diamondBelow, bend, diamonds);

    Canvaso::popMatrix();
    Canvaso::pushMatrix();

    Canvaso::translate(-bend * s, 2.0f * s, -1.5f * s);
    Canvaso::rotate(-0.5f * bend, 1.0f, 0.0f, 0.0f);
    Canvaso::rotate(-0.1f * bend, 0.0f, 0.0f, 1.0f);
    placeBranch(params, depth - 1, diamondBelow, bend, diamonds);

    Canvaso::popMatrix();
    Canvaso::popMatrix();
}

// The diamonds go out in one instanced draw: as separate draws of a few dozen triangles each, the
// hundreds of diamonds would pay the renderer's per-draw work (uniforms, transform block) hundreds of
// times. Returns their model matrices.
static std::vector<glm::mat4> drawDiamonds(ParamMap& params, int depth, int diamondBelow, float bend) {
    std::vector<glm::mat4> diamonds;
    placeBranch(params, depth, diamondBelow, bend, diamonds);
    Canvaso::drawModelAt("diamond", diamonds);
    return diamonds;
}

void drawBranch(ParamMap& params, int depth, int diamondBelow, float bend) {
    drawDiamonds(params, depth, diamondBelow, bend);
}

// The largest stretch `m` gives any of the model axes: a ball of radius r becomes one of at most r times it.
static float largestAxisScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Where the diamonds at `models` can land under the current camera: every diamond's reach, as a box
// in view space, projected. The whole picture when one comes near the eye (or a matrix is not
// finite); empty without diamonds.
static PictureArea diamondsOnScreen(const std::vector<glm::mat4>& models) {
    static constexpr PictureArea kWholePicture{-1.0f, -1.0f, 1.0f, 1.0f};
    const Camera& camera = *Canvaso::sceneCamera;
    PictureArea area{1.0f, 1.0f, -1.0f, -1.0f};
    for (const glm::mat4& model : models) {
        const glm::mat4 modelView = camera.view * model;
        const glm::vec3 centre(modelView[3]);
        const float reach = kDiamondReach * largestAxisScale(modelView);
        if (!(-centre.z - reach > camera.nearPlane)) return kWholePicture;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 offset(corner & 1 ? reach : -reach, corner & 2 ? reach : -reach,
                                   corner & 4 ? reach : -reach);
            const glm::vec4 clip = camera.projection * glm::vec4(centre + offset, 1.0f);
            const float x = clip.x / clip.w, y = clip.y / clip.w;
            if (!std::isfinite(x) || !std::isfinite(y)) return kWholePicture;
            area = {std::min(area.x0, x), std::min(area.y0, y), std::max(area.x1, x), std::max(area.y1, y)};
        }
    }
    return area;
}

// Whether a ball of `reach` model units about the origin of the stack's top lies wholly outside the
// current camera's view (beyond one of its six planes), so a draw there would cover no pixel.
static bool outOfView(float reach) {
    const glm::mat4& top = Canvaso::model->top();
    const float radius = reach * largestAxisScale(top);
    const glm::vec3 centre(top[3]);
    // The six planes of the view volume in world space: the last row of projection x view plus or
    // minus each of the others. A non-finite value never counts as outside.
    const glm::mat4 rows = glm::transpose(Canvaso::sceneCamera->projection * Canvaso::sceneCamera->view);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {1.0f, -1.0f}) {
            const glm::vec4 plane = rows[3] + side * rows[axis];
            const float length = glm::length(glm::vec3(plane));
            if ((glm::dot(glm::vec3(plane), centre) + plane.w) < -radius * length) return true;
        }
    return false;
}

void sceneTree(const Frame& frame) {
    ParamMap& params = frame.params;
    // The frame arrives cleared to black; "kasaus" draws its swarm over this scene the same way.
    Canvaso::setClearColor(glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));
    Canvaso::setDepthWrite(true);
    Canvaso::setDepthTest(true);

    const float totalScale = params["totalscale"];
    Canvaso::pushIdentity();
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::translate(0.0f, -5.0f, -10.0f);
    Canvaso::rotate(params["spin"], 0.0f, 1.0f, 0.0f);

    Canvaso::useMaterial("shiny");

    const glm::vec3 cam(params["camx"], params["camy"], params["camz"]);
    setSceneCamera(frame, cam, params["t_height"]);

    const int depth = truncateParam(params["num_branch"]);
    std::vector<glm::mat4> diamonds;
    if (depth >= 1 && depth <= kMaxBranchDepth)
        diamonds = drawDiamonds(params, depth, depth, params["branch"]);
    // Until the gas is added, the diamonds are all the scene holds.
    const PictureArea diamondArea = diamondsOnScreen(diamonds);

    Canvaso::rotate(-0.8f * params["spin"], 0.0f, 1.0f, 0.0f);
    Canvaso::translate(0.0f, -1.0f - 0.15f * params["p_time"], 0.0f);

    params["nebula_size"] = 60.0f;
    Canvaso::useMaterial("nebula");
    beginNebulaLayers(frame);
    drawNebula(params);

    // The second camera's eye starts at the origin and moves out towards the first one's as time runs.
    const float k = 1.0f - 1.0f / (1.0f + 0.01f * params["p_time"]);
    setSceneCamera(frame, k * cam, params["t_height"]);

    // The star field is added after the gas (all of it is added light, so the order does not show),
    // which keeps the scene black outside the diamonds until the gas goes in.
    Canvaso::pushIdentity();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::useMaterial("nebula2");
    params["nebula_size"] = 3.0f;
    params["p_neb_structs"] = 0.2f;
    drawNebulaChain(params);
    addNebulaLayersOverBlack(frame, diamondArea);
    Canvaso::popMatrix();

    Canvaso::pushIdentity();
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::rotate(params["spin2"], 0.0f, 1.0f, 0.0f);
    drawStars(params);
    Canvaso::popMatrix();

    if (params["p_progress"] >= 1.0f) {
        Canvaso::pushIdentity();
        Canvaso::useMaterial("donitsi");
        Canvaso::pushMatrix();
        Canvaso::rotate(0.3f * params["spin"], 0.0f, 1.0f, 0.0f);
        Canvaso::rotate(0.25f * params["spin"], 1.0f, 0.0f, 0.0f);
        Canvaso::scale(glm::vec3(0.3f, 0.3f, 0.3f));
        // Seen from the second camera the donut often sits at the picture's edge or beyond it.
        if (!outOfView(kDonutReach)) Canvaso::drawModel("donut");
        Canvaso::popMatrix();
    }
}

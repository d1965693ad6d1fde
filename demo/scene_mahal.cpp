// Scenes "mahal" and "mahal_tunnel": the palace drawn into the post framebuffer, then stamped 21 times
// over the scene framebuffer with shader "overlay_hue", each copy smaller and hue-shifted, for a trail
// of tinted echoes. "mahal" adds the neon sky, a camera that shakes on the beat and a big glowing
// box; "mahal_tunnel" stacks five ever smaller palaces. The post framebuffer is only scratch here;
// its depth is copied under the echoes (and mahal's sky) so that they skip what the full-size copy
// hides.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "assets/asset_map.h"
#include "assets/mesh_parts.h"
#include "assets/shader.h"
#include "demo/echoes.h"
#include "demo/neon_cage.h"
#include "demo/sky.h"
#include "render/canvaso.h"
#include "render/matrix_stack.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

static constexpr int kTunnelCopies = 5;
static constexpr float kFieldOfView = 60.0f;
// World units between the glowing box's grid planes: "spacing" of material "glow".
static constexpr float kGlowSpacing = 5.0f;

// "mahal": half a turn of hue for the smallest copy, none for the full-size one. The division in
// single precision, the products in double.
static float mahalHue(int i) {
    return float(double(float(i) / 20.0f) * 0.01 * 50.0);
}

// "mahal_tunnel": no hue for the smallest copy, 0.01 * "feed_hue" turns for the full-size one.
static float tunnelHue(int i, float feedHue) {
    return float(double(float(20 - i) / 20.0f) * 0.01 * double(feedHue));
}

// The palace picture echoed over the scene with shader "overlay_hue", each copy turned in hue by
// `hueOfCopy`. Every program that draws the palace and its cage writes alpha 1 and the scratch is
// cleared to alpha 0, so the picture is opaque where its depth was written and empty elsewhere: with
// that depth copied under the echoes (the caller's part), the copies below the full-size one skip the pixels
// it covers, and it touches only those.
// With `fullSizeLaid`, the full-size copy is the caller's, laid already with the sky: its hue must
// then be 0, which leaves the picture's colours as they are.
static void stampHueEchoes(const Frame& frame, const Texture& picture,
                           const std::function<float(int)>& hueOfCopy, bool fullSizeLaid = false) {
    ParamMap& params = frame.params;
    Shader& overlayHue = Canvaso::applyProgram("overlay_hue", params);
    stampEchoes(
        params, picture, "overlay_hue",
        [&](int copy) { overlayHue.setUniform("overlayHue", hueOfCopy(copy)); }, true, fullSizeLaid);
}

// The palace is drawn alone over a cleared blue with zero alpha, so only the palace echoes.
static const glm::vec4 kPalaceClearColor(0.0f, 0.0f, 1.0f, 0.0f);

// The shaken look-at target: a beat-driven offset that grows with the distance from the eye to the
// unshaken target (0, "t_height", 0) and vanishes when "p_camshake" is 0.
static glm::vec3 shakenTarget(ParamMap& params) {
    const double b = params["p_beat"];
    const double x = (std::pow(std::sin(4.0 * b) + 1.0, 1.5) - 0.5) * (0.2 * std::sin(1.4 * b) + 0.2);
    const double y = (std::pow(std::sin(3.11 * b) + 1.0, 1.3) - 0.5) * (0.2 * std::cos(2.31 * b) + 0.2);
    const float camShake = params["p_camshake"];
    const float shakeX = float(x) * camShake;
    const float shakeY = float(y) * camShake;
    const float camX = params["camx"], camY = params["camy"], camZ = params["camz"];
    const float targetHeight = params["t_height"];
    const float distance =
        std::sqrt((camY - targetHeight) * (camY - targetHeight) + camX * camX + camZ * camZ);
    return glm::vec3(shakeY * distance, targetHeight + shakeX * distance, std::sin(shakeX) * distance);
}

// The palace's two parts, each model drawn by the program of its own.
static constexpr const char* kMarbleModel = "tajmahal_marble";
static constexpr const char* kGoldModel = "tajmahal_gold";
// Boxes that hold every face of the palace, cheap to draw.
static constexpr const char* kHullModel = "tajmahal_hull";
static constexpr int kHullCells = 6;
// The palace model's bounds, taken when its parts are made.
static MeshBounds palaceBounds;

// True on the palace's gold faces: the warm, saturated vertex colour ("mahal_gold" draws them, "mahal"
// the rest). Every face of the palace has one colour, so a face is wholly one part or the other.
static bool isGilded(const Vertex& vertex) {
    const float t = glm::clamp((vertex.color.r - vertex.color.b - 0.35f) / 0.2f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t) > 0.5f;
}

void preparePalace() {
    const Mesh* palace = assets::meshes.find("tajmahal");
    if (!palace) return;
    assets::meshes.add(makeMeshOfFaces(*palace, [](const Vertex& v) { return !isGilded(v); }), kMarbleModel);
    assets::meshes.add(makeMeshOfFaces(*palace, isGilded), kGoldModel);
    palaceBounds = meshBounds(*palace);
    // Grown by a hair, so that depth rounding cannot put a box behind a palace face that touches it.
    const float margin = 0.002f * glm::length(palaceBounds.max - palaceBounds.min);
    assets::meshes.add(makeBoxHull(*palace, kHullCells, margin), kHullModel);
}

// The palace in marble and gold: two programs, each over the model of its own part.
static void drawMarbleAndGoldPalace() {
    Canvaso::useMaterial("mahal");
    Canvaso::drawModel(kMarbleModel);
    Canvaso::useMaterial("mahal_gold");
    Canvaso::drawModel(kGoldModel);
}

// The palace in its glowing box, under the scene's turn by "spin".
static void drawPalaceInBox(const Frame& frame, const glm::vec3& eye) {
    ParamMap& params = frame.params;
    Canvaso::pushIdentity();
    Canvaso::rotateY(params["spin"]);
    const bool wireframe = std::trunc(params["flip"]) != 0.0f;
    Canvaso::useMaterial(wireframe ? "glow" : "mahal");
    useWindowPerspective(frame, kFieldOfView, 0.1f, 400.0f);

    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    if (wireframe)
        Canvaso::drawModel("tajmahal");
    else
        drawMarbleAndGoldPalace();
    Canvaso::popMatrix();

    // The glowing box the palace fits in: 26 x 15 x 26 half-extents, standing on the ground. Only
    // strips around its lines are drawn; the rest of it would be discarded pixel by pixel.
    Canvaso::pushMatrix();
    const float totalScale = params["totalscale"];
    const glm::vec3 boxScale(26.0f, 15.0f, 26.0f);
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::translate(0.0f, 15.0f, 0.0f);
    Canvaso::scale(boxScale);
    glm::mat4 boxToWorld = glm::rotate(glm::mat4(1.0f), float(params["spin"]), glm::vec3(0.0f, 1.0f, 0.0f));
    boxToWorld = glm::scale(boxToWorld, glm::vec3(totalScale));
    boxToWorld = glm::translate(boxToWorld, glm::vec3(0.0f, 15.0f, 0.0f));
    boxToWorld = glm::scale(boxToWorld, boxScale);
    const float pixelAngle = 2.0f * std::tan(glm::radians(0.5f * kFieldOfView)) / float(frame.height);
    drawNeonCage(boxToWorld, eye, pixelAngle, kGlowSpacing);
    Canvaso::popMatrix();
}

// Whether any of the palaces placed by `tops` could show over what the scratch holds: the eye is near
// or inside the box around them (the near plane would cut the hull), or a fragment of their hulls
// passes the depth test. Culling must be off.
static bool mayShow(const std::vector<glm::mat4>& tops, const glm::vec3& eye) {
    MeshBounds box{glm::vec3(std::numeric_limits<float>::max()),
                   glm::vec3(-std::numeric_limits<float>::max())};
    for (const glm::mat4& top : tops)
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 model((corner & 1) ? palaceBounds.max.x : palaceBounds.min.x,
                                  (corner & 2) ? palaceBounds.max.y : palaceBounds.min.y,
                                  (corner & 4) ? palaceBounds.max.z : palaceBounds.min.z);
            const glm::vec3 world(top * glm::vec4(model, 1.0f));
            box.min = glm::min(box.min, world);
            box.max = glm::max(box.max, world);
        }
    const glm::vec3 nearReach(1.0f);
    if (glm::all(glm::greaterThan(eye, box.min - nearReach)) &&
        glm::all(glm::lessThan(eye, box.max + nearReach)))
        return true;
    return Canvaso::anyFragmentPassesDepth([&] {
        Canvaso::useMaterial("mahal");
        for (const glm::mat4& top : tops) {
            Canvaso::model->top() = top;
            Canvaso::drawModel(kHullModel);
        }
    });
}

// Five ever smaller palaces stacked up, under the scene's turn by "spin". Each smaller one stands
// inside the one before, where it mostly cannot be seen: the four smaller ones are drawn only when the
// hulls that hold them show past the largest, which is drawn first.
static void drawPalaceTower(const Frame& frame) {
    ParamMap& params = frame.params;
    Canvaso::pushIdentity();
    Canvaso::rotateY(params["spin"]);
    useWindowPerspective(frame, 60.0f, 0.1f, 200.0f);
    const glm::vec3 eye(params["camx"], params["camy"], params["camz"]);
    Canvaso::lookAt(eye, glm::vec3(0.0f, params["t_height"], 0.0f));

    // Each lift is taken in the frame the copy before already shrank.
    const float moveUp = params["moveup"];
    const float totalScale = params["totalscale"];
    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(10.0f, 10.0f, 10.0f));
    Canvaso::scale(glm::vec3(totalScale, totalScale, totalScale));
    Canvaso::scale(glm::vec3(0.2f, 0.2f, 0.2f));
    std::vector<glm::mat4> smaller;
    const glm::mat4 largest = Canvaso::model->top();
    for (int copy = 1; copy < kTunnelCopies; ++copy) {
        Canvaso::translate(0.0f, moveUp, 0.0f);
        Canvaso::scale(glm::vec3(0.2f, 0.2f, 0.2f));
        smaller.push_back(Canvaso::model->top());
    }

    // The eye stays outside the largest palace and above its floor, where only its front faces show
    // (its back faces peeked through the seams between its parts as specks). The smaller ones are
    // seen from inside and below, so both sides of their faces count.
    Canvaso::setCulling(true);
    Canvaso::model->top() = largest;
    drawMarbleAndGoldPalace();
    Canvaso::setCulling(false);
    if (mayShow(smaller, eye))
        for (const glm::mat4& top : smaller) {
            Canvaso::model->top() = top;
            drawMarbleAndGoldPalace();
        }
    Canvaso::popMatrix();
    Canvaso::setCulling(true);
}

void sceneMahal(const Frame& frame) {
    ParamMap& params = frame.params;
    // The palace is seen from the sky's shaken camera.
    const glm::vec3 eye(params["camx"], params["camy"], params["camz"]);
    const glm::vec3 target = shakenTarget(params);
    Canvaso::lookAt(eye, target);
    Canvaso::drawThroughScratch(
        *frame.targets.post, *frame.targets.scene, kPalaceClearColor, [&] { drawPalaceInBox(frame, eye); },
        [&](const Texture& picture) {
            // The full-size echo (hue 0: the picture as it is) replaces the sky wherever the palace
            // was drawn, so the sky pass lays it over itself there; the smaller echoes keep to the
            // other pixels by the palace's depth. The sky draws with its program alone: no material
            // is chosen for it.
            Canvaso::copyDepth(*frame.targets.post, *frame.targets.scene);
            drawSkyUnderPicture(frame, eye, target, 0.5f, picture);
            stampHueEchoes(frame, picture, mahalHue, true);
        });
}

void sceneMahalTunnel(const Frame& frame) {
    ParamMap& params = frame.params;
    Canvaso::drawThroughScratch(
        *frame.targets.post, *frame.targets.scene, kPalaceClearColor, [&] { drawPalaceTower(frame); },
        [&](const Texture& picture) {
            Canvaso::copyDepth(*frame.targets.post, *frame.targets.scene);
            const float feedHue = params["feed_hue"];
            stampHueEchoes(frame, picture, [feedHue](int i) { return tunnelHue(i, feedHue); });
        });
}

// Scene "raymarched": a neon sky seen by a fixed camera, a field of warp streaks, the gold logo drawn
// into the post framebuffer and laid over the scene, and a glass cube of ray-marched metaballs that
// refracts that logo picture and respects its depth. The post framebuffer is only scratch here; the
// post-processing chain overwrites it later in the frame. No state between frames.
#include "demo/scenes.h"

#include "assets/shader.h"
#include "demo/gold_logo.h"
#include "demo/sky.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/readback.h"
#include "sync/param_caps.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

static constexpr int kColorBufferUnit = 5;
static constexpr int kDepthBufferUnit = 6;
// One instanced draw of line streaks; the show asks for at most 800.
static constexpr int32_t kMaxStreakCount = 100000;

// One line-drawn streak per instance; a negative or fractional count rounds toward no streak.
static void drawStreaks(ParamMap& params) {
    int count = cappedCount("num_branch", params["num_branch"], kMaxStreakCount);
    if (count < 0) count = 0;
    if (count == 0) return;
    Canvaso::useMaterial("starfield");
    Canvaso::drawMesh(&Canvaso::loadedMesh("quad", "sceneRaymarched"), count, GL_LINES);
}

// Lays the logo picture over the scene. The map's cut size is overridden so no track can band it.
// Only the part of the picture the logo covers is drawn: the rest has alpha 0 and would leave the
// scene as it is, yet a full-frame overlay pays for every pixel.
static void layLogoOver(ParamMap& params, const Texture& picture) {
    Canvaso::applyProgram("overlay", params).setUniform("p_ovr_y_cut_size", 0.0f);
    const Canvaso::OverlayPlacement wholeFrame;
    Canvaso::limitDrawingToOverlay(Canvaso::coveredTexels(picture), wholeFrame);
    Canvaso::drawOverlay(picture, wholeFrame, "overlay");
    Canvaso::drawEverywhere();
}

// The metaball cube samples the logo pass: its colour on unit 5, its depth on unit 6.
static void drawMetaballCube(ParamMap& params, Fbo& post) {
    Canvaso::useMaterial("meatballs");
    Shader& meatballs = Canvaso::materialShader();
    Canvaso::bindTexture(meatballs, "colorbuffer", kColorBufferUnit, *post.texture(0));
    Canvaso::bindTexture(meatballs, "depthbuffer", kDepthBufferUnit, *post.texture(1));
    const float treeScale = params["tree_scale"];
    Canvaso::scale(glm::vec3(treeScale, treeScale, treeScale));
    Canvaso::setCulling(true);
    Canvaso::drawModel("cube");
}

void sceneRaymarched(const Frame& frame) {
    ParamMap& params = frame.params;
    // The sky looks along -z from a fixed eye; its own camera, not the logo's.
    Canvaso::useMaterial("sky");
    drawSky(frame, glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, 0.0f), 0.1f);

    Canvaso::setDepthWrite(true);
    Canvaso::setDepthTest(true);
    Canvaso::pushIdentity();

    drawStreaks(params);

    Canvaso::setDepthWrite(true);
    Canvaso::setBlend(Canvaso::Blend::Off);

    // Logo and cube share the logo's stage; the logo alone, over a cleared blue with zero alpha, so
    // the overlay shader decides what shows.
    beginLogoStage(frame);
    Canvaso::drawThroughScratch(
        *frame.targets.post, *frame.targets.scene, glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
        [&] { drawGoldLogo(params); }, [&](const Texture& picture) { layLogoOver(params, picture); });
    drawMetaballCube(params, *frame.targets.post);

    Canvaso::popMatrix();
}

// Scene "raymarched": a neon sky seen by a fixed camera, a field of warp streaks, the gold logo drawn
// into the post framebuffer and laid over the scene, and a glass cube of ray-marched metaballs that
// refracts that logo picture and respects its depth. The post framebuffer is only scratch here; the
// post-processing chain overwrites it later in the frame. No state between frames.
#include "demo/scene_camera.h"
#include "demo/scenes.h"

#include "assets/material.h"
#include "assets/shader.h"
#include "demo/demo_state.h"
#include "demo/scene_math.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "sync/param_caps.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

static constexpr float kHalfTurn = 3.14159265358979323846f;
static constexpr GLint kColorBufferUnit = 5;
static constexpr GLint kDepthBufferUnit = 6;
// One instanced draw of line streaks; the show asks for at most 800.
static constexpr int32_t kMaxStreakCount = 100000;

// The sky looks along -z from a fixed eye; its own camera, not the scene's.
static void drawSky(ParamMap& params) {
    Canvaso::useMaterial("sky");
    Shader& sky = Canvaso::loadedShader("sky", "sceneRaymarched");
    sky.use();
    useWindowPerspective(60.0f, 0.1f, 100.0f);
    Canvaso::lookAt(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, 0.0f));
    Canvaso::updateUniforms(sky);
    sky.applyParams(params);
    Canvaso::drawFullscreenQuad();
}

// One line-drawn streak per instance; a negative or fractional count rounds toward no streak.
static void drawStreaks(ParamMap& params) {
    int count = cappedCount("num_branch", params["num_branch"], kMaxStreakCount);
    if (count < 0) count = 0;
    if (count == 0) return;
    Canvaso::useMaterial("starfield");
    Canvaso::drawMesh(&Canvaso::loadedMesh("quad", "sceneRaymarched"), count, GL_LINES);
}

// The logo alone, over a cleared blue with zero alpha, so the overlay shader decides what shows.
static void drawLogoPass(ParamMap& params) {
    Fbo& post = *demo::postFbo;
    post.bind(GL_DRAW_FRAMEBUFFER);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    post.setViewport();
    Canvaso::pushMatrix();
    Canvaso::useMaterial("gold");
    Canvaso::scale(glm::vec3(0.7f, 0.7f, 0.7f));
    Canvaso::rotateY(params["spin2"]);
    Canvaso::rotateX(kHalfTurn / 2.0f); // the logo mesh lies flat; a quarter turn stands it up
    Canvaso::drawModel("mokvart");
    Canvaso::popMatrix();
}

// Lays the logo picture over the scene. The map's cut size is overridden so no track can band it.
static void compositeLogo(ParamMap& params) {
    Fbo& scene = *demo::sceneFbo;
    Fbo& post = *demo::postFbo;
    scene.bind(GL_DRAW_FRAMEBUFFER);
    scene.setViewport();
    post.bind(GL_READ_FRAMEBUFFER);
    glEnable(GL_BLEND);
    Shader& overlay = Canvaso::loadedShader("overlay", "sceneRaymarched");
    overlay.use();
    overlay.applyParams(params);
    overlay.setUniform("p_ovr_y_cut_size", 0.0f);
    Canvaso::drawOverlay(*post.texture(0), GL_ONE_MINUS_SRC_ALPHA, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, "overlay");
}

// The metaball cube samples the logo pass: its colour on unit 5, its depth on unit 6.
static void drawMetaballCube(ParamMap& params) {
    Fbo& post = *demo::postFbo;
    Canvaso::useMaterial("meatballs");
    Shader& meatballs = Canvaso::loadedShader(Canvaso::material->shaderName, "sceneRaymarched");
    glActiveTexture(GL_TEXTURE0 + kColorBufferUnit);
    glBindTexture(GL_TEXTURE_2D, post.texture(0)->id);
    glUniform1i(meatballs.uniformLocation("colorbuffer"), kColorBufferUnit);
    glActiveTexture(GL_TEXTURE0 + kDepthBufferUnit);
    glBindTexture(GL_TEXTURE_2D, post.texture(1)->id);
    glUniform1i(meatballs.uniformLocation("depthbuffer"), kDepthBufferUnit);
    const float treeScale = params["tree_scale"];
    Canvaso::scale(glm::vec3(treeScale, treeScale, treeScale));
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    Canvaso::drawModel("cube");
}

void sceneRaymarched(ParamMap& params, float, float) {
    drawSky(params);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    Canvaso::pushIdentity();

    drawStreaks(params);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // Logo and cube share this frame: scale 2 and the turn with its beat wobble.
    Canvaso::pushMatrix();
    Canvaso::scale(glm::vec3(2.0f, 2.0f, 2.0f));
    Canvaso::rotateY(scenemath::beatWobbleAngle(params["spin"], params["tun_rot"], params["p_beat"]));

    useWindowPerspective(60.0f, 0.1f, 200.0f);
    Canvaso::lookAt(glm::vec3(params["camx"], params["camy"], params["camz"]),
                    glm::vec3(0.0f, params["t_height"], 0.0f));

    drawLogoPass(params);
    compositeLogo(params);
    drawMetaballCube(params);

    Canvaso::popMatrix();
}

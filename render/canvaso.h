// Canvaso: the immediate-mode renderer every scene draws through. It owns the model matrix stack, the
// scene camera and the shared uniform blocks, remembers the current material, and sends every draw to
// OpenGL at once after bringing the shader's uniforms and the transform block up to date. Passes are
// written with its pass verbs (begin a target, set modes, apply a program, bind textures, draw; in
// canvaso_passes.cpp). No queue, no sorting. One module, main thread only.
#pragma once

#include "sync/param_map.h"

#include <epoxy/gl.h>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class Window;
class Fbo;
class Mesh;
class Material;
class Shader;
class Texture;
class MatrixStack;
class Camera;
class SharedUniforms;

namespace Canvaso {

struct TexelRect; // render/readback.h

// Module state, readable (and the top matrix writable) by scenes. Every draw sends the transform block
// from the top of the stack, so the top needs no change flag; the material is bound only at the first
// draw after `useMaterial` (`materialDirty`), the camera uniforms after a camera change (`cameraDirty`).
extern MatrixStack* model;
extern Camera* sceneCamera;
extern SharedUniforms* sharedUniforms;
extern Material* material;
extern ParamMap* params;
extern bool materialDirty;
extern bool cameraDirty;

// Registers the built-in "tetra" and "quad" meshes and creates the stack, blocks and camera.
void init(Window& window);
void cleanup();

void useMaterial(const std::string& name);
// The program of the current material, for uniforms a scene sets by hand between draws.
Shader& materialShader();
void perspective(float fovDegrees, float width, float height, float nearPlane, float farPlane);
void lookAt(glm::vec3 eye, glm::vec3 target);

void pushIdentity();
void pushMatrix();
void popMatrix();
void translate(float x, float y, float z);
void rotate(float angle, float x, float y, float z);
void rotateX(float angle);
void rotateY(float angle);
void scale(const glm::vec3& s);

// Draws `mesh` with the current material, `instance_count` times in one call.
void drawMesh(Mesh* mesh, int instance_count, GLenum mode);
// Draws the first `count` elements (indices, or vertices when not indexed) of `mesh` once with the
// current material, as drawMesh draws one instance. For a mesh of many copies of one shape, whose
// program tells the copies apart by gl_VertexID: as many copies as asked for in one plain draw, which
// a software renderer goes through faster than as many instances of one copy.
void drawMeshElements(Mesh* mesh, int count, GLenum mode);
// Draws the named model of the mesh map once, as triangles.
void drawModel(const std::string& name);
// Draws `count` points with the program in use, each sized by the program (gl_PointSize), through the
// vertex array of `mesh`: a program that places every point from gl_VertexID reads none of its data.
// No material, camera or transform block is brought up to date, and the draw is not recorded.
void drawPointSprites(const Mesh& mesh, int count);
// Draws the named model once at each of `models` (in place of the stack's top), as triangles, in one
// instanced draw: the program reads instance i's matrix from samplerBuffer "instanceModels", texels
// 4i to 4i+3 (its columns). Camera and material as for drawModel; recorded as one draw per matrix.
void drawModelAt(const std::string& name, const std::vector<glm::mat4>& models);
// Whether any fragment of what `draw` draws would pass the depth test of the bound target. `draw` runs
// with colour and depth writes off, so the target is left as it was, under an occlusion query whose
// answer is waited for: what is queued before it is finished first. For skipping costly geometry
// hidden behind what is already drawn, by testing a cheap shape that holds it.
bool anyFragmentPassesDepth(const std::function<void()>& draw);
// Brings `shader` and the transform block up to date for a draw with the current material.
void updateUniforms(const Shader& shader);
// Which pixels of the bound target an overlay may land on, by the target's depth: any, only those
// whose depth still holds the far value 1 (no draw wrote depth there), or only those where a draw did.
enum class DepthLimit { None, Undrawn, Drawn };
// `depthLimit` keeps the overlay to some pixels (depth itself is left as it was); without `blended`
// the overlay's colour replaces the pixels it lands on, for an opaque picture.
void drawOverlay(const Texture& texture, GLenum blendDst, float x, float y, float scaleX, float scaleY,
                 float alpha, std::string shaderName, DepthLimit depthLimit = DepthLimit::None,
                 bool blended = true);
void drawOverlay(const Texture& texture, float x, float y, float scaleX, float scaleY, float alpha,
                 std::string shaderName);
// Draws "quad" with the program in use, alpha-blended, without depth.
void drawFullscreenQuad();

// Pass verbs ---------------------------------------------------------------------------------------
// A pass reads as: begin the target (and clear it), set the modes, apply a program with the frame's
// parameters, bind textures to units, draw. Every pass sets the state it needs through these; scenes
// and post passes make no GL calls of their own.

// How a draw mixes with the target: not at all, alpha over (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), or added
// light (SRC_ALPHA, ONE).
enum class Blend { Off, AlphaOver, Additive };

// drawFullscreenQuad mixing with the target by `blend` instead of alpha over; the state afterwards is
// the same. `Blend::Off` suits a program that writes alpha 1 everywhere: the same pixels over a finite
// target, but the target is never read, which on a software renderer is a good share of a full-screen
// pass's cost.
void drawFullscreenQuad(Blend blend);
// The same, kept by `depthLimit` to some pixels of the target (see drawOverlay); depth is left as it
// was. A full-screen program behind what a later opaque draw replaces pays only for what stays seen.
void drawFullscreenQuad(Blend blend, DepthLimit depthLimit);

// Where and how an overlay lands: its centre in device coordinates, half-extents as fractions of the
// target's, the alpha handed to the overlay shader, and whether it is added instead of laid over.
struct OverlayPlacement {
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float alpha = 1.0f;
    bool additive = false;
    // Which pixels it may land on by the target's depth, and whether it replaces them unblended (see
    // drawOverlay above).
    DepthLimit depthLimit = DepthLimit::None;
    bool replaces = false;
};

// The state every pass may assume unless it sets its own: depth testing on with GL_LESS, back faces
// culled, counter-clockwise front faces. Any GL error left pending by start-up is dropped first, so it
// is not blamed on a later call.
void setBaseState();
// Binds `target` for reading and drawing and sets the viewport to its size.
void beginPass(Fbo& target);
// Binds `target` for drawing with its viewport while `source` stays bound for reading.
void beginPass(Fbo& target, Fbo& source);
// Binds the window's framebuffer with a `width` x `height` viewport.
void beginWindowPass(int width, int height);
// Binds a framebuffer of the renderer's own that draws into mip level `level` of `target`'s first
// colour texture, with that level's size as the viewport. `target` itself stays attached to level 0.
void beginPassIntoLevel(Fbo& target, int level);
// Deletes the framebuffer beginPassIntoLevel draws through (cleanup does).
void releaseLevelFramebuffer();
// Sets the clear colour and clears colour and depth of the bound target.
void clear(const glm::vec4& color);
// Clears colour and depth with the clear colour already set (the last one anybody chose).
void clearWithCurrentColor();
// Leaves the clear colour for later clears without clearing now.
void setClearColor(const glm::vec4& color);
// Clears only the colour of the bound target, to `color`; depth and the clear colour later clears use
// stay as they were.
void clearColourOnly(const glm::vec4& color);
// Brings the depth of `source` to `target` as it stands (scaled to its size, each pixel taking the
// nearest sample), whatever the depth-write and scissor settings; leaves `target` bound for drawing
// with its viewport and `source` for reading.
void copyDepth(Fbo& source, Fbo& target);

void setBlend(Blend blend);
void setDepthTest(bool enabled);
void setDepthWrite(bool enabled);
// Back faces culled when on; both sides drawn when off.
void setCulling(bool enabled);
// Clips at the vertex stage's gl_ClipDistance[plane] when on, for a program that writes it.
void setClipPlane(int plane, bool enabled);
// Lets later draws write only the pixels that meet the device-coordinate rectangle (x0, y0)-(x1, y1)
// of the current viewport (pixels touched at all, rounded outwards); an empty rectangle lets none
// through. Pixels outside cost nothing to leave alone on a software renderer, unlike fragments that
// are drawn and leave the target as it was.
void limitDrawingTo(float x0, float y0, float x1, float y1);
// limitDrawingTo the pixels an overlay placed by `placement` (in the current viewport) can reach from
// the texels `covered` of its texture, with the margin filtering and mipmaps reach; none for an empty
// rectangle. Where the rest of the texture has alpha 0 the overlay's pixels are the same.
void limitDrawingToOverlay(const TexelRect& covered, const OverlayPlacement& placement);
// How many texels of level 0 of a `width` x `height` texture a pixel of an overlay placed by
// `placement` may read around the texel under its centre (filtering and mipmaps); limitDrawingToOverlay
// keeps this margin.
int32_t overlayTexelReach(int32_t width, int32_t height, const OverlayPlacement& placement);
// limitDrawingTo the pixels whose centres fall on the texels `part` of an overlay placed by
// `placement`: parts that share an edge share no pixel, so an overlay drawn once per part blends no
// pixel twice.
void limitDrawingToOverlayPart(const TexelRect& part, const OverlayPlacement& placement);
// Lets later draws write only the pixels x0..x1-1 of rows y0..y1-1 of the bound viewport (row 0 at
// the bottom), clamped to it.
void limitDrawingToPixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Lifts the limit of limitDrawingTo.
void drawEverywhere();

// Puts program `name` in use and returns it; the frame's parameters are not applied.
Shader& useProgram(const std::string& name);
// Puts program `name` in use and applies every "p_" parameter to it; later uniform sets win.
Shader& applyProgram(const std::string& name, const ParamMap& params);
// Binds `texture` as a 2D texture on unit `unit` (0 to 7) and points sampler `sampler` of `program`,
// which must be in use, at it.
void bindTexture(const Shader& program, const char* sampler, int unit, const Texture& texture);
// Regenerates the mip chain of `texture` (bound on unit 0 for it).
void generateMipmaps(const Texture& texture);
// Regenerates the levels of `texture` below `level` from that level; the levels above it stay as they
// are, and sampling still starts from level 0.
void generateMipmapsBelow(const Texture& texture, int level);
// Sets float uniform `name` on the program in use, at the location `locationsOf` has for that name.
void setUniformInUse(const Shader& locationsOf, const std::string& name, float value);

// A full-screen pass with a bare program (no material of its own): the renderer's uniforms for the
// current camera and stack top, then the parameters, then the quad mixed by `blend` and kept to the
// pixels `depthLimit` names.
void drawFullscreenPass(Shader& program, const ParamMap& params, Blend blend, DepthLimit depthLimit);
// `texture` over the bound target with program `shaderName` (see the positional form above).
void drawOverlay(const Texture& texture, const OverlayPlacement& placement, const std::string& shaderName);

// Level 0 of `picture` (a texture of the texture map) as linear values: a repeating, linearly
// filtered 16-bit copy of that one level (however it is placed, a pixel reads only texels next to the
// one under its centre), made by drawing `decodeProgram` (which writes the texel under
// each pixel, texelFetch of "tex") into a target of the picture's size. An overlay program that reads
// only level 0 gives the same pixels from the copy, to 16-bit rounding, and a software renderer reads
// it for less than an sRGB picture, whose every filtered read decodes four texels. Copies of the last
// three pictures asked for are kept (each the picture's size at 8 bytes a texel), so a copy returned
// stays valid while at most two other pictures are asked for; a new one is made in place of the copy
// asked for longest ago. Leaves every binding and mode as it found them, and records no draw.
const Texture& linearCopy(const Texture& picture, const std::string& decodeProgram);
// Frees the copies linearCopy keeps (cleanup does).
void releaseLinearCopy();

// Draws into `scratch` (bound for drawing, cleared to `clearColor`, depth tested and written), then
// binds `target` for drawing again with `scratch` for reading and hands `layOver` the scratch picture
// (colour attachment 0) to lay over the target. The scratch contents are gone by the next pass that
// writes `scratch`.
void drawThroughScratch(Fbo& scratch, Fbo& target, const glm::vec4& clearColor,
                        const std::function<void()>& draw,
                        const std::function<void(const Texture& picture)>& layOver);

// Asset lookups for drawing code. A name that is not loaded is a data error: fatal, naming the asset
// kind, the name and `user` (the operation that asked), e.g. "Canvaso::drawModel: model 'x' is not loaded".
Material& loadedMaterial(const std::string& name, const char* user);
Shader& loadedShader(const std::string& name, const char* user);
Mesh& loadedMesh(const std::string& name, const char* user);
Texture& loadedTexture(const std::string& name, const char* user);

// What one draw sent to OpenGL, for tests and tools that watch the renderer.
struct DrawRecord {
    std::string model;    // mesh map name, or "" for a mesh drawn by pointer
    std::string material; // current material's name, or the program's name for overlays/full-screen quads
    glm::mat4 top{1.0f};  // the model matrix of the draw
    int instances = 1;
    GLenum mode = GL_TRIANGLES;
    int elements = 0; // elements drawn of a part of the mesh (drawMeshElements); 0 for the whole mesh
};
// Installs a watcher called for every draw (nullptr removes it).
void setDrawRecorder(std::function<void(const DrawRecord&)> recorder);

} // namespace Canvaso

// Canvaso: the immediate-mode renderer every scene draws through. It owns the model matrix stack, the
// scene camera and the shared uniform blocks, remembers the current material, and sends every draw to
// OpenGL at once after bringing the shader's uniforms and the transform block up to date. No queue,
// no sorting. One module, main thread only.
#pragma once

#include "sync/param_map.h"

#include <epoxy/gl.h>
#include <functional>
#include <glm/glm.hpp>
#include <string>

class Window;
class Mesh;
class Material;
class Shader;
class Texture;
class MatrixStack;
class Camera;
class SharedUniforms;

namespace Canvaso {

// Module state, readable (and the top matrix writable) by scenes; set `modelDirty` after writing it.
extern MatrixStack* model;
extern Camera* sceneCamera;
extern SharedUniforms* sharedUniforms;
extern Material* material;
extern ParamMap* params;
extern bool materialDirty;
extern bool modelDirty;
extern bool cameraDirty;

// Registers the built-in "tetra" and "quad" meshes and creates the stack, blocks and camera.
void init(Window& window);
void cleanup();

void useMaterial(const std::string& name);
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
// Draws the named model of the mesh map once, as triangles.
void drawModel(const std::string& name);
// Brings `shader` and the transform block up to date for a draw with the current material.
void updateUniforms(const Shader& shader);
void drawOverlay(const Texture& texture, GLenum blendDst, float x, float y, float scaleX, float scaleY,
                 float alpha, std::string shaderName);
void drawOverlay(const Texture& texture, float x, float y, float scaleX, float scaleY, float alpha,
                 std::string shaderName);
// Draws "quad" with the program in use, alpha-blended, without depth.
void drawFullscreenQuad();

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
};
// Installs a watcher called for every draw (nullptr removes it).
void setDrawRecorder(std::function<void(const DrawRecord&)> recorder);

} // namespace Canvaso

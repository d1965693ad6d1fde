// Canvaso: material choice, transforms on the top of the model stack, the scene camera, mesh and model
// draws (single or instanced), textured overlays and full-screen quads. Every draw goes to OpenGL at
// once; the only deferred work is binding the material and the camera uniforms at the next draw.
// It does not sort, batch, or restore GL state that a caller set before it.
#include "render/canvaso.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/builtin_meshes.h"
#include "assets/material.h"
#include "assets/mesh.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "render/camera.h"
#include "render/matrix_stack.h"
#include "render/shared_uniforms.h"
#include "sync/param_names.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>

// Invariants that only a caller's mistake breaks. Checked in every build type (release builds would
// drop a plain assert), with the expression, this unit and the line.
#define CANVASO_ASSERT(expression)                                                                           \
    do {                                                                                                     \
        if (!(expression)) assertionFailed(#expression, __LINE__);                                           \
    } while (false)

static constexpr const char* kQuadModel = "quad";
static constexpr const char* kTetraModel = "tetra";
static constexpr GLint kOverlayTextureUnit = 0;

namespace Canvaso {
MatrixStack* model = nullptr;
Camera* sceneCamera = nullptr;
SharedUniforms* sharedUniforms = nullptr;
Material* material = nullptr;
ParamMap* params = nullptr;
bool materialDirty = true;
bool cameraDirty = true;
} // namespace Canvaso

static Window* canvasoWindow = nullptr;
static std::function<void(const Canvaso::DrawRecord&)> drawRecorder;
static int shaderBuildListenerId = 0;

static void assertionFailed(const char* expression, int line) {
    logger->error("Assertion failed: %s, file %s, line %d", expression, "Canvaso", line);
}

template <typename T>
static T& loaded(const AssetMap<T>& map, const char* kind, const std::string& name, const char* user) {
    T* asset = map.find(name);
    if (!asset) logger->error("%s: %s '%s' is not loaded", user, kind, name.c_str());
    return *asset;
}

// The shader a material names; a material whose shader is not loaded cannot be drawn with.
static Shader& shaderOf(const Material& material, const char* user) {
    Shader* shader = assets::shaders.find(material.shaderName);
    if (!shader)
        logger->error("%s: shader '%s' of material '%s' is not loaded", user, material.shaderName.c_str(),
                      material.name.c_str());
    return *shader;
}

// The shader map's name for the program in use, for draw records of passes that draw with it.
static std::string nameOfProgramInUse() {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    for (const auto& [name, shader] : assets::shaders.assetsByName)
        if (shader && shader->program && GLint(shader->program->id) == current) return name;
    return "";
}

static void recordDraw(const std::string& modelName, const std::string& materialName, const glm::mat4& top,
                       int instances, GLenum mode, int elements = 0) {
    if (!drawRecorder) return;
    Canvaso::DrawRecord record;
    record.model = modelName;
    record.material = materialName;
    record.top = top;
    record.instances = instances;
    record.mode = mode;
    record.elements = elements;
    drawRecorder(record);
}

// Same element range as Mesh::draw, so one instance and many draw the same primitives each.
static void drawInstances(const Mesh& mesh, int instance_count, GLenum mode) {
    const GLsizei count = mesh.elementCount();
    glBindVertexArray(mesh.gpu->vao);
    if (mesh.layout.indexed)
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instance_count);
    else
        glDrawArraysInstanced(mode, 0, count, instance_count);
    glBindVertexArray(0);
}

// The one real draw, with the name the mesh was asked for by ("" when drawn by pointer).
static void drawMeshNamed(Mesh* mesh, int instance_count, GLenum mode, const std::string& modelName) {
    using namespace Canvaso;
    CANVASO_ASSERT(material);
    CANVASO_ASSERT(!model->isEmpty());
    CANVASO_ASSERT(instance_count > 0);

    Shader& shader = shaderOf(*material, "Canvaso::drawMesh");
    shader.use();
    updateUniforms(shader);
    recordDraw(modelName, material->name, model->top(), instance_count, mode);

    if (instance_count == 1) {
        mesh->draw(mode);
        return;
    }
    drawInstances(*mesh, instance_count, mode);
}

// The per-instance model matrices of drawModelAt: a texture buffer of four RGBA32F texels per matrix,
// made at its first use, on a unit the material binds leave alone (they count up from 0).
static constexpr GLint kInstanceModelsUnit = 7;
static GLuint instanceModelsBuffer = 0;
static GLuint instanceModelsTexture = 0;
// The occlusion query of anyFragmentPassesDepth, made at its first use.
static GLuint depthPassQuery = 0;

static void uploadInstanceModels(const glm::mat4* models, size_t count) {
    if (!instanceModelsBuffer) {
        glGenBuffers(1, &instanceModelsBuffer);
        glGenTextures(1, &instanceModelsTexture);
    }
    glBindBuffer(GL_TEXTURE_BUFFER, instanceModelsBuffer);
    // A new store every time: the draws still queued keep reading the old one.
    glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(count * sizeof(glm::mat4)), models, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0 + kInstanceModelsUnit);
    glBindTexture(GL_TEXTURE_BUFFER, instanceModelsTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, instanceModelsBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0); // callers that bind without choosing a unit expect unit 0
}

namespace Canvaso {

Material& loadedMaterial(const std::string& name, const char* user) {
    return loaded(assets::materials, "material", name, user);
}

Shader& loadedShader(const std::string& name, const char* user) {
    return loaded(assets::shaders, "shader", name, user);
}

Mesh& loadedMesh(const std::string& name, const char* user) {
    return loaded(assets::meshes, "model", name, user);
}

Texture& loadedTexture(const std::string& name, const char* user) {
    return loaded(assets::textures, "texture", name, user);
}

// Life cycle ---------------------------------------------------------------------------------------

// What a freshly built program needs from the renderer: its "p_" names as parameters of the map the
// renderer uploads from, the shared blocks bound into this renderer's buffers, the screen size.
static void actOnShaderBuild(const Shader& shader) {
    if (params) registerParamNames(*params, shader.paramNames);
    sharedUniforms->prepareProgram(shader);
}

// Runs before any shader is loaded: shader builds bind their blocks into the buffers made here.
void init(Window& window) {
    canvasoWindow = &window;
    logger->print("Initializing VELMO CANVASO");
    assets::meshes.add(std::make_unique<TetraMesh>(), kTetraModel);
    assets::meshes.add(std::make_unique<QuadMesh>(), kQuadModel);
    model = new MatrixStack();
    sharedUniforms = new SharedUniforms();
    sceneCamera = new Camera();
    shaderBuildListenerId = assets::addShaderBuildListener(actOnShaderBuild);
    material = nullptr;
    materialDirty = true;
    cameraDirty = true;
}

// The built-in meshes belong to the mesh map and go with it.
void cleanup() {
    logger->print("CANVASO cleanup.");
    releaseLinearCopy();
    releaseLevelFramebuffer();
    assets::removeShaderBuildListener(shaderBuildListenerId);
    delete sceneCamera;
    sceneCamera = nullptr;
    delete sharedUniforms; // deletes both uniform buffers
    sharedUniforms = nullptr;
    delete model;
    model = nullptr;
    material = nullptr;
    glDeleteTextures(1, &instanceModelsTexture);
    glDeleteBuffers(1, &instanceModelsBuffer);
    instanceModelsTexture = instanceModelsBuffer = 0;
    glDeleteQueries(1, &depthPassQuery);
    depthPassQuery = 0;
    canvasoWindow = nullptr;
}

// Material and camera ------------------------------------------------------------------------------

void useMaterial(const std::string& name) {
    Material& chosen = loadedMaterial(name, "Canvaso::useMaterial");
    shaderOf(chosen, "Canvaso::useMaterial").use();
    material = &chosen;
    materialDirty = true;
}

Shader& materialShader() {
    CANVASO_ASSERT(material);
    return shaderOf(*material, "Canvaso::materialShader");
}

void perspective(float fovDegrees, float width, float height, float nearPlane, float farPlane) {
    sceneCamera->setPerspective(fovDegrees, width, height, nearPlane, farPlane);
    cameraDirty = true;
}

void lookAt(glm::vec3 eye, glm::vec3 target) {
    sceneCamera->lookAt(eye, target);
    cameraDirty = true;
}

// Matrix stack -------------------------------------------------------------------------------------

void pushIdentity() {
    model->push(glm::mat4(1.0f));
}

void pushMatrix() {
    model->pushCopy();
}

void popMatrix() {
    model->pop();
}

void translate(float x, float y, float z) {
    CANVASO_ASSERT(!model->isEmpty());
    model->top() = glm::translate(model->top(), glm::vec3(x, y, z));
}

void rotate(float angle, float x, float y, float z) {
    CANVASO_ASSERT(!model->isEmpty());
    model->top() = glm::rotate(model->top(), angle, glm::normalize(glm::vec3(x, y, z)));
}

void rotateX(float angle) {
    rotate(angle, 1.0f, 0.0f, 0.0f);
}

void rotateY(float angle) {
    rotate(angle, 0.0f, 1.0f, 0.0f);
}

void scale(const glm::vec3& s) {
    CANVASO_ASSERT(!model->isEmpty());
    model->top() = glm::scale(model->top(), s);
}

// Drawing ------------------------------------------------------------------------------------------

void drawMesh(Mesh* mesh, int instance_count, GLenum mode) {
    drawMeshNamed(mesh, instance_count, mode, "");
}

void drawMeshElements(Mesh* mesh, int count, GLenum mode) {
    CANVASO_ASSERT(material);
    CANVASO_ASSERT(!model->isEmpty());
    CANVASO_ASSERT(count > 0 && count <= mesh->elementCount());
    Shader& shader = shaderOf(*material, "Canvaso::drawMeshElements");
    shader.use();
    updateUniforms(shader);
    recordDraw("", material->name, model->top(), 1, mode, count);
    glBindVertexArray(mesh->gpu->vao);
    if (mesh->layout.indexed)
        glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(mode, 0, count);
    glBindVertexArray(0);
}

void drawModel(const std::string& name) {
    drawMeshNamed(&loadedMesh(name, "Canvaso::drawModel"), 1, GL_TRIANGLES, name);
}

void drawPointSprites(const Mesh& mesh, int count) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(mesh.gpu->vao);
    glDrawArrays(GL_POINTS, 0, count);
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
}

void drawModelAt(const std::string& name, const std::vector<glm::mat4>& models) {
    if (models.empty()) return;
    CANVASO_ASSERT(material);
    Mesh& mesh = loadedMesh(name, "Canvaso::drawModelAt");
    Shader& shader = shaderOf(*material, "Canvaso::drawModelAt");
    shader.use();
    updateUniforms(shader);
    for (const glm::mat4& top : models) recordDraw(name, material->name, top, 1, GL_TRIANGLES);
    glUniform1i(shader.uniformLocation("instanceModels"), kInstanceModelsUnit);

    // A texture buffer may be as small as 65536 texels, so very large sets go in several draws.
    GLint maxTexels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTexels);
    const size_t perDraw = std::max<size_t>(size_t(maxTexels) / 4, 1);
    for (size_t first = 0; first < models.size(); first += perDraw) {
        const size_t count = std::min(perDraw, models.size() - first);
        uploadInstanceModels(models.data() + first, count);
        drawInstances(mesh, GLsizei(count), GL_TRIANGLES);
    }
}

bool anyFragmentPassesDepth(const std::function<void()>& draw) {
    if (!depthPassQuery) glGenQueries(1, &depthPassQuery);
    GLboolean colourWrites[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, depthPassQuery);
    draw();
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    glColorMask(colourWrites[0], colourWrites[1], colourWrites[2], colourWrites[3]);
    glDepthMask(depthWrites);
    GLuint anyPassed = GL_TRUE;
    glGetQueryObjectuiv(depthPassQuery, GL_QUERY_RESULT, &anyPassed);
    return anyPassed != GL_FALSE;
}

// The transform block is rebuilt and sent for every draw, so it follows the top of the stack however
// the top was changed; the material (then the parameters, which therefore win over material values)
// only after useMaterial; the camera uniforms only after a camera change, on whichever program draws
// first.
void updateUniforms(const Shader& shader) {
    sharedUniforms->model = model->top();
    sharedUniforms->updateMatrices(*sceneCamera);
    // A pass that draws with a bare program before any material was ever chosen (a sky drawn on the
    // very first frame) has no material to bind, only its camera and transforms.
    if (materialDirty && material) {
        material->bind();
        if (params) shaderOf(*material, "Canvaso::updateUniforms").applyParams(*params);
    }
    if (cameraDirty) setCameraUniforms(shader, *sceneCamera);
    sharedUniforms->uploadTransforms(*sceneCamera);
    cameraDirty = false;
    materialDirty = false;
}

// Sets the depth state that keeps a flat draw to the pixels `depthLimit` names (no depth test for
// None); returns the depth-write setting for endDepthLimit to put back.
static GLboolean limitByDepth(DepthLimit depthLimit) {
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    if (depthLimit == DepthLimit::None) {
        glDisable(GL_DEPTH_TEST);
        return depthWrites;
    }
    // Every fragment at the far value: kept where the target's depth still holds it (undrawn), or
    // where a draw made it nearer (drawn). The test runs before the fragment program, so the pixels
    // left out cost next to nothing.
    glEnable(GL_DEPTH_TEST);
    glDepthRange(1.0, 1.0);
    glDepthFunc(depthLimit == DepthLimit::Undrawn ? GL_EQUAL : GL_GREATER);
    glDepthMask(GL_FALSE);
    return depthWrites;
}

// Back to depth testing with GL_LESS over the full range, depth writes as they were.
static void endDepthLimit(DepthLimit depthLimit, GLboolean depthWrites) {
    if (depthLimit != DepthLimit::None) {
        glDepthRange(0.0, 1.0);
        glDepthFunc(GL_LESS);
        glDepthMask(depthWrites);
    }
    glEnable(GL_DEPTH_TEST);
}

void drawOverlay(const Texture& texture, GLenum blendDst, float x, float y, float scaleX, float scaleY,
                 float alpha, std::string shaderName, DepthLimit depthLimit, bool blended) {
    Shader& shader = loadedShader(shaderName, "Canvaso::drawOverlay");
    Mesh& quad = loadedMesh(kQuadModel, "Canvaso::drawOverlay");
    shader.use();

    glActiveTexture(GL_TEXTURE0 + kOverlayTextureUnit);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glUniform1i(shader.uniformLocation("tex"), kOverlayTextureUnit);

    // The quad spans -1..1: x, y place its centre in device coordinates, the scales its half-extents.
    const glm::mat4 overlayTransform = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.0f)) *
                                       glm::scale(glm::mat4(1.0f), glm::vec3(scaleX, scaleY, 1.0f));
    glUniformMatrix4fv(shader.uniformLocation("overlayTransform"), 1, GL_FALSE,
                       glm::value_ptr(overlayTransform));
    const GLint alphaLocation = shader.uniformLocation("overlayAlpha");
    if (alphaLocation != -1) glUniform1f(alphaLocation, alpha);

    if (blended)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blendDst);
    const GLboolean depthWrites = limitByDepth(depthLimit);
    recordDraw(kQuadModel, shaderName, overlayTransform, 1, GL_TRIANGLES);
    quad.draw(GL_TRIANGLES);
    endDepthLimit(depthLimit, depthWrites);
    glDisable(GL_BLEND);
}

void drawOverlay(const Texture& texture, float x, float y, float scaleX, float scaleY, float alpha,
                 std::string shaderName) {
    drawOverlay(texture, GL_ONE_MINUS_SRC_ALPHA, x, y, scaleX, scaleY, alpha, std::move(shaderName));
}

void drawFullscreenQuad() {
    drawFullscreenQuad(Blend::AlphaOver);
}

void drawFullscreenQuad(Blend blend) {
    drawFullscreenQuad(blend, DepthLimit::None);
}

void drawFullscreenQuad(Blend blend, DepthLimit depthLimit) {
    Mesh& quad = loadedMesh(kQuadModel, "Canvaso::drawFullscreenQuad");
    setBlend(blend);
    limitByDepth(depthLimit);
    glDepthMask(GL_FALSE);
    if (drawRecorder) recordDraw(kQuadModel, nameOfProgramInUse(), glm::mat4(1.0f), 1, GL_TRIANGLES);
    quad.draw(GL_TRIANGLES);
    endDepthLimit(depthLimit, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

void setDrawRecorder(std::function<void(const DrawRecord&)> recorder) {
    drawRecorder = std::move(recorder);
}

} // namespace Canvaso

// Shared uniform blocks: buffer creation, block binding per program, the derived matrices and the
// byte image of "TransformMatrices" in std140 order.
#include "render/shared_uniforms.h"

#include "assets/shader.h"
#include "platform/window.h"
#include "render/camera.h"

#include <cstring>
#include <glm/gtc/type_ptr.hpp>

static constexpr size_t kMat4Bytes = 64;
static constexpr size_t kStd140ColumnBytes = 16;

std::vector<Light*> lights;

SharedUniforms::SharedUniforms() {
    makeBuffers();
}

SharedUniforms::~SharedUniforms() {
    glDeleteBuffers(1, &transformBuffer);
    glDeleteBuffers(1, &lightBuffer);
}

// A null data pointer only reserves storage, with undefined contents; uploadTransforms relies on
// this allocation, because glBufferSubData cannot create or grow a buffer.
void SharedUniforms::makeBuffers() {
    glGenBuffers(1, &transformBuffer);
    glGenBuffers(1, &lightBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, transformBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kTransformBlockBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, lightBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Joins two separate links: the program's block to a binding point, which is program state, and
// the buffer to that same point, which is context state.
static void bindBlock(const Shader& shader, const char* blockName, GLuint bindingPoint, GLuint buffer,
                      GLsizeiptr bytes) {
    GLint index = shader.uniformBlockIndex(blockName);
    // Passed on, -1 would become GL_INVALID_INDEX and raise a GL error.
    if (index == -1) return;
    glUniformBlockBinding(shader.program->id, GLuint(index), bindingPoint);
    // This also replaces the general GL_UNIFORM_BUFFER binding, so uploadTransforms binds its own
    // buffer again before writing.
    glBindBufferRange(GL_UNIFORM_BUFFER, bindingPoint, buffer, 0, bytes);
}

void SharedUniforms::bindTransformBlock(const Shader& shader) {
    bindBlock(shader, "TransformMatrices", kTransformBindingPoint, transformBuffer, kTransformBlockBytes);
}

void SharedUniforms::bindLightBlock(const Shader& shader) {
    bindBlock(shader, "LightArray", kLightBindingPoint, lightBuffer, kLightBlockBytes);
}

void SharedUniforms::prepareProgram(const Shader& shader) {
    if (shader.declaresBlock("TransformMatrices")) bindTransformBlock(shader);
    if (shader.declaresBlock("LightArray")) bindLightBlock(shader);
    setScreenSize(shader);
}

void SharedUniforms::setScreenSize(const Shader& shader) {
    glUniform1f(shader.uniformLocation("screen.size.x"), float(currentWindowSettings.width));
    glUniform1f(shader.uniformLocation("screen.size.y"), float(currentWindowSettings.height));
}

// Order matters: modelViewProjection reads viewProjection, and the last two read modelView. Call
// this after changing `model` or the camera and before uploadTransforms, which does not recompute
// anything itself.
void SharedUniforms::updateMatrices(const Camera& camera) {
    viewProjection = camera.projection * camera.view;
    modelView = camera.view * model;
    modelViewProjection = viewProjection * model;
    // The inverse transpose keeps normals perpendicular under uneven scaling: a model stretched by
    // 2 along x scales a normal's x by 0.5. It needs an invertible modelView, so no axis may be
    // scaled to zero.
    normalMatrix = glm::transpose(glm::inverse(glm::mat3(modelView)));
    modelViewInverse = glm::inverse(modelView);
}

// The write order is the block's memory layout, so it must match the shader declaration. Eight
// mat4s fill bytes 0 to 511, the normal matrix and its trailing vec4 take 512 to 575, and
// modelViewInverse ends at 640, exactly kTransformBlockBytes.
void SharedUniforms::writeTransformImage(const Camera& camera) {
    uint8_t* cursor = transformImage;
    auto writeMat4 = [&cursor](const glm::mat4& m) {
        memcpy(cursor, glm::value_ptr(m), kMat4Bytes);
        cursor += kMat4Bytes;
    };
    writeMat4(camera.view);
    writeMat4(camera.viewInverse);
    writeMat4(camera.projection);
    writeMat4(camera.projectionInverse);
    writeMat4(viewProjection);
    writeMat4(modelViewProjection);
    writeMat4(modelView);
    writeMat4(model);
    // std140 gives each mat3 column a 16-byte slot; the padding float and the vec4 after it are zero.
    memset(cursor, 0, 4 * kStd140ColumnBytes);
    // Copies 12 bytes per column to offsets 0, 16 and 32 from the cursor; one 36-byte copy would
    // pack the columns and misplace the second and third.
    for (int column = 0; column < 3; ++column)
        memcpy(cursor + column * kStd140ColumnBytes, glm::value_ptr(normalMatrix[column]), 3 * sizeof(float));
    cursor += 4 * kStd140ColumnBytes;
    writeMat4(modelViewInverse);
}

void SharedUniforms::uploadTransforms(const Camera& camera) {
    glBindBuffer(GL_UNIFORM_BUFFER, transformBuffer);
    writeTransformImage(camera);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, kTransformBlockBytes, transformImage);
}

void Light::setPosition(const glm::vec3& newPosition) {
    position = newPosition;
}

glm::vec3 Light::getPosition() const {
    return position;
}

const uint8_t* Light::blockData() const {
    return data;
}

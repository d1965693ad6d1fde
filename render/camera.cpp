// Camera matrices with GLM and the camera uniforms of a program.
#include "render/camera.h"

#include "assets/shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// Turns eye, target and lens values into view and projection matrices, each stored with its
// inverse. The two setters are independent and send nothing to OpenGL. Canvaso's wrappers also set
// cameraDirty, which makes the next updateUniforms call setCameraUniforms.
static constexpr float kRadiansPerDegree = 0.017453292f;
static const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// At the default position and direction the view is the identity, so viewInverse is already right.
Camera::Camera() {
    view = glm::lookAt(pos, pos + dir, kUp);
}

void Camera::lookAt(glm::vec3 eye, glm::vec3 target) {
    // With no direction to normalise, looking on along the previous one is the least surprising view.
    if (target == eye) target = eye + dir;
    view = glm::lookAt(eye, target, kUp);
    viewInverse = glm::inverse(view);
    pos = eye;
    dir = glm::normalize(target - eye);
}

void Camera::setPerspective(float fovDegrees, float width, float height, float nearPlane, float farPlane) {
    // The field of view is vertical: 90 degrees at 1600x900 scales y by 1 and x by 900/1600 =
    // 0.5625.
    projection = glm::perspectiveFov(fovDegrees * kRadiansPerDegree, width, height, nearPlane, farPlane);
    projectionInverse = glm::inverse(projection);
    this->width = width;
    this->height = height;
    this->nearPlane = nearPlane;
    this->farPlane = farPlane;
}

// glUniform writes to the program in use, so `shader` must be current before this call.
void setCameraUniforms(const Shader& shader, const Camera& camera) {
    glUniform3fv(shader.uniformLocation("scenecam.pos"), 1, glm::value_ptr(camera.pos));
    glUniform3fv(shader.uniformLocation("scenecam.dir"), 1, glm::value_ptr(camera.dir));
    glUniform1f(shader.uniformLocation("scenecam.aspect"), camera.height);
    glUniform1f(shader.uniformLocation("scenecam.near"), camera.nearPlane);
    glUniform1f(shader.uniformLocation("scenecam.far"), camera.farPlane);
}

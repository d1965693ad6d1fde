// The scene camera: eye position and direction, view and perspective projection with their inverses.
// It only holds matrices; uploading them is the shared uniform blocks' job, and setCameraUniforms
// sets the "scenecam" uniforms of one program.
#pragma once

#include <glm/glm.hpp>

class Shader;

class Camera {
public:
    Camera();

    // Right-handed look-at with up (0, 1, 0); a target equal to the eye keeps the previous direction.
    void lookAt(glm::vec3 eye, glm::vec3 target);
    // Vertical field of view in degrees; width, height and the field of view must be positive.
    void setPerspective(float fovDegrees, float width, float height, float nearPlane, float farPlane);

    glm::vec3 pos{0.0f, 0.0f, 0.0f};
    glm::vec3 dir{0.0f, 0.0f, -1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 viewInverse{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 projectionInverse{1.0f};
    float width = 0.0f;
    float height = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// Sets "scenecam.pos", ".dir", ".aspect" (the height in pixels), ".near" and ".far" on the program in
// use; names the program lacks are skipped.
void setCameraUniforms(const Shader& shader, const Camera& camera);

// The uniform blocks every program shares: "TransformMatrices" (binding point 0), rebuilt from the
// model matrix and the camera into a 640-byte std140 image before each upload, and "LightArray"
// (binding point 1, 192 bytes), created and bound but never written. Also the screen-size uniforms.
#pragma once

#include <cstdint>
#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <vector>

class Camera;
class Shader;

class SharedUniforms {
public:
    static constexpr GLuint kTransformBindingPoint = 0;
    static constexpr GLuint kLightBindingPoint = 1;
    static constexpr GLsizeiptr kTransformBlockBytes = 640;
    static constexpr GLsizeiptr kLightBlockBytes = 192;

    // Identity matrices and both buffers.
    SharedUniforms();
    // Deletes both buffers.
    ~SharedUniforms();
    SharedUniforms(const SharedUniforms&) = delete;
    SharedUniforms& operator=(const SharedUniforms&) = delete;

    // Assigns the program's "TransformMatrices" block to binding point 0 and binds the buffer there;
    // a program without the block is left alone.
    void bindTransformBlock(const Shader& shader);
    // The same for "LightArray" at binding point 1.
    void bindLightBlock(const Shader& shader);
    // What a freshly built program (in use) needs from the blocks: each shared block it reports
    // (Shader::uniformBlockNames) bound, transform block first, then the screen size.
    void prepareProgram(const Shader& shader);
    // Sets "screen.size.x" and "screen.size.y" of the program in use to the window size in pixels.
    void setScreenSize(const Shader& shader);
    // Recomputes the matrices derived from `model` and the camera.
    void updateMatrices(const Camera& camera);
    // Rebuilds the block image and replaces the whole buffer with it; the buffer stays bound.
    void uploadTransforms(const Camera& camera);

    glm::mat4 model{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::mat3 normalMatrix{1.0f};
    glm::mat4 modelView{1.0f};
    glm::mat4 modelViewInverse{1.0f};
    glm::mat4 modelViewProjection{1.0f};
    GLuint transformBuffer = 0;
    GLuint lightBuffer = 0;
    uint8_t transformImage[kTransformBlockBytes] = {};

private:
    void makeBuffers();
    void writeTransformImage(const Camera& camera);
};

// A light record behind the "LightArray" block. The demo keeps a list of them that nothing fills or
// reads; the block stays as the driver allocated it.
class Light {
public:
    virtual ~Light() = default;
    virtual void setPosition(const glm::vec3& position);
    virtual glm::vec3 getPosition() const;
    // The 64 bytes of block data that end the record.
    virtual const uint8_t* blockData() const;

private:
    glm::vec3 position{0.0f};
    uint8_t data[64] = {};
};

extern std::vector<Light*> lights;

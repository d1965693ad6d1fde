// Materials: a shader name, parent materials and typed uniform values, read from small text files.
// Binding sets the material's own and inherited uniforms on the program in use and puts its textures
// on units 8 and up. A material refers to its shader, parents and textures by name only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Type codes as the files name them; the numbers appear in messages.
enum MaterialUniformType : int32_t {
    kUniformFloat = 0,
    kUniformInt = 1,
    kUniformVec2 = 2,
    kUniformVec3 = 3,
    kUniformVec4 = 4,
    kUniformTexture2d = 5,
    kUniformTexture3d = 6,
};

struct MaterialUniform {
    int32_t type = kUniformFloat;
    // Floats for float and the vectors (unused slots 0), an integer in the first slot for int.
    union {
        float floats[4];
        int32_t ints[4];
    } values = {{0.0f, 0.0f, 0.0f, 0.0f}};
    std::string textureName; // texture types only
};

using MaterialUniforms = std::map<std::string, MaterialUniform>; // ascending byte order of names

class Material {
public:
    Material() = default;

    // Sets `name` and reads `text`; false on a header error (the caller discards the material).
    bool parse(const std::string& name, const std::string& text);
    // Sets all uniforms, inherited ones included, on the program in use, which must be the program of
    // this material's shader.
    void bind();
    // Walks `material` and its parents depth first, then applies its uniforms; part of `bind`.
    void collect(const Material& material);
    // Sets the uniforms of `material` that no material nearer to this one overrides; part of `bind`.
    void applyUniforms(const Material& material);

    std::string shaderName;
    std::string name;
    MaterialUniforms uniforms;
    std::vector<std::string> parents;
    // Scratch of one bind: materials met so far, their uniform tables in the order met, next unit.
    std::set<std::string> visited;
    std::vector<const MaterialUniforms*> chain;
    int32_t nextTextureUnit = 0;
};

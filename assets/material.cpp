// Material binding: a depth-first walk over the material and its parents, then the uniforms set from
// the deepest ancestor up to the material itself, nearer materials winning; textures on units 8 and
// up in the order they are set. Also the material map's load. Parsing lives in material_parser.
#include "assets/material.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/material_parser.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "platform/fsys.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <memory>

// Units below this belong to the drawing code's own textures.
static constexpr int32_t kFirstMaterialTextureUnit = 8;

bool Material::parse(const std::string& materialName, const std::string& text) {
    name = materialName;
    return assets::parseMaterialText(
        *this, text, [](const std::string& shader) { return assets::shaders.find(shader) != nullptr; });
}

void Material::bind() {
    nextTextureUnit = kFirstMaterialTextureUnit;
    visited.clear();
    chain.clear();
    collect(*this);
}

void Material::collect(const Material& material) {
    if (visited.count(material.name)) {
        logger->warning("Recursive material dependency '%s' detected!", material.name.c_str());
        return;
    }
    visited.insert(material.name);
    chain.push_back(&material.uniforms);
    for (const std::string& parentName : material.parents) {
        if (const Material* parent = assets::materials.find(parentName))
            collect(*parent);
        else
            logger->warning("Invalid material parent '%s' in %s", parentName.c_str(), material.name.c_str());
    }
    applyUniforms(material);
}

// The shader of the material being bound; every location comes from its cache.
static const Shader& shaderOf(const Material& material) {
    const Shader* shader = assets::shaders.find(material.shaderName);
    if (!shader)
        logger->error("Material '%s' uses shader '%s', which is not loaded", material.name.c_str(),
                      material.shaderName.c_str());
    return *shader;
}

void Material::applyUniforms(const Material& material) {
    auto position = std::find(chain.begin(), chain.end(), &material.uniforms);
    for (const auto& entry : material.uniforms) {
        // Named references rather than a structured binding: the lambda below captures the name, which
        // clang accepts only from C++20 on.
        const std::string& uniformName = entry.first;
        const MaterialUniform& uniform = entry.second;
        if (&material != this) {
            bool overridden = std::any_of(chain.begin(), position, [&](const MaterialUniforms* nearer) {
                return nearer->count(uniformName) != 0;
            });
            if (overridden) continue;
        }
        GLint location = shaderOf(*this).uniformLocation(uniformName);
        switch (uniform.type) {
        case kUniformFloat:
            if (location != -1) glUniform1f(location, uniform.values.floats[0]);
            break;
        case kUniformInt:
            glUniform1i(location, uniform.values.ints[0]);
            break;
        case kUniformVec2:
            glUniform2fv(location, 1, uniform.values.floats);
            break;
        case kUniformVec3:
            glUniform3fv(location, 1, uniform.values.floats);
            break;
        case kUniformVec4:
            glUniform4fv(location, 1, uniform.values.floats);
            break;
        case kUniformTexture2d: {
            glActiveTexture(GLenum(GL_TEXTURE0 + nextTextureUnit));
            const Texture* texture = assets::textures.find(uniform.textureName);
            if (!texture)
                logger->error("Material '%s' uses texture '%s', which is not loaded", name.c_str(),
                              uniform.textureName.c_str());
            glBindTexture(GL_TEXTURE_2D, texture->id);
            glUniform1i(location, nextTextureUnit);
            ++nextTextureUnit;
            break;
        }
        default:
            logger->error("Unsupported uniform type 0x%x as %s!", unsigned(uniform.type),
                          uniformName.c_str());
        }
    }
}

bool MaterialMap::load(const std::string& file) {
    std::string path = dataDirectory + file;
    uint64_t current = fsys::fileLastModified(fsys::buildDataPath(path));
    if (!isNewerThanLastLoad(file, current)) return false;
    fsys::DataFile data(path);
    auto material = std::make_unique<Material>();
    logger->print("Loading material %s", path.c_str());
    if (!material->parse(fsys::baseName(path), data.getText())) return false;
    std::string materialName = material->name;
    add(std::move(material), materialName);
    fileTimes[file] = current;
    return true;
}

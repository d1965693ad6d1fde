// Fuzz target: material text. The parser needs no GL; the shaders it may name are a fixed few, so the
// fuzzer can reach both the accepted and the refused shader names.
#include "fuzz_harness.h"

#include "assets/material_parser.h"

namespace fuzz {

void fuzzMaterialText(const uint8_t* data, size_t size) {
    static const ShaderNameCheck isShaderLoaded = [](const std::string& name) {
        for (const char* loaded : {"gold", "post", "nebula", "sky", "ribbon", "glow"})
            if (name == loaded) return true;
        return false;
    };
    Material material;
    material.name = "fuzz";
    std::string text(reinterpret_cast<const char*>(data), size);
    bool parsed = assets::parseMaterialText(material, text, isShaderLoaded);
    if (parsed && !material.uniforms.empty() && material.shaderName.empty())
        failProperty("uniforms were read without a shader");
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzMaterialText)

// The material text format: header lines ("shader", "of", "uniforms:") and typed uniform lines, with
// line-numbered warnings. It fills a Material's shader name, parents and uniforms; it never binds and
// needs no GL, so whether a shader name is loaded is asked through a callback.
#pragma once

#include "assets/material.h"

#include <functional>
#include <string>

using ShaderNameCheck = std::function<bool(const std::string& shaderName)>;

// Reads `text` into `material`; false on one of the header errors (no shader named, an unknown shader
// name, "uniforms:" before any shader). Every other bad line is warned about and skipped.
namespace assets {
bool parseMaterialText(Material& material, const std::string& text, const ShaderNameCheck& isShaderLoaded);
} // namespace assets

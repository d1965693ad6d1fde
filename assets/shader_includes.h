// The files a shader's text is made of, found without expanding it: the shader itself and every file
// it includes, directly or not. Unlike the preprocessor, a broken include here is an answer rather
// than a fatal error, so a program that rebuilds shaders while someone types can refuse one.
#pragma once

#include <string>
#include <vector>

struct ShaderIncludeScan {
    // Paths relative to the data root as a reader writes them ("shaders/include/noise.glsl"), the
    // shader first, each file once; an included file that cannot be opened is listed too, so a
    // watcher notices when it appears.
    std::vector<std::string> files;
    // Empty when the preprocessor would expand the shader; otherwise "file:line: what is wrong".
    std::string problem;
};

// Walks the includes of `path` (relative to the data root) the way the preprocessor resolves them.
ShaderIncludeScan scanShaderIncludes(const std::string& path);

// The shader source preprocessor: expands `#include "name"` lines recursively, each name relative to
// the directory of the file that includes it. It knows nothing of GLSL: no comments, no conditionals,
// no include guards; every other line is copied through with "\r\n" behind it.
#pragma once

#include <string>
#include <vector>

class ShaderLineMap;

// The files a shader's text is made of, found by the preprocessor's own walk, and what would stop
// it. A broken include is an answer here rather than a fatal error, so a program that rebuilds
// shaders while someone types can refuse one.
struct ShaderIncludeScan {
    // Paths relative to the data root as a reader writes them ("shaders/include/noise.glsl"), the
    // shader first, each file once; an included file that cannot be opened is listed too, so a
    // watcher notices when it appears.
    std::vector<std::string> files;
    // Empty when the preprocessor would expand the shader; otherwise "file:line: what is wrong".
    std::string problem;
};

namespace assets {
ShaderIncludeScan scanShaderIncludes(const std::string& path);
} // namespace assets

class ShaderProcessor {
public:
    // Empties `out` and fills it with the expanded text of `path` (relative to the data root). With
    // `lines`, also records for every line of `out` the file and line it came from.
    void preprocess(std::string& out, const std::string& path, ShaderLineMap* lines = nullptr);
    // Appends the expanded text of `path` to `out`. Unreadable files, unparsable directives, include
    // cycles and expansions that read more than 256 files or grow past 16 MiB are fatal.
    void expandFile(const std::string& path, std::string& out);

private:
    friend ShaderIncludeScan assets::scanShaderIncludes(const std::string& path);

    struct IncludedFile {
        std::string identity; // the file's canonical path, the same however an include spells it
        std::string path;     // as the including file named it, for messages
        int line;             // the line being expanded, for messages about the file it includes
    };
    struct Expansion {
        std::vector<IncludedFile> chain; // the files being expanded, outermost first
        int filesOpened = 0;             // every file this expansion has read, repeats included
        ShaderLineMap* lines = nullptr;
        ShaderIncludeScan* scan = nullptr; // set: what would be fatal is reported here instead
    };
    // False once a scanning expansion has met a problem; without a scan problems end the program.
    bool expandInChain(const std::string& path, std::string& out, Expansion& expansion);
};

// Shared by every shader; created by the first shader and released at shut-down.
extern ShaderProcessor* processor;

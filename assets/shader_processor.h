// The shader source preprocessor: expands `#include "name"` lines recursively, each name relative to
// the directory of the file that includes it. It knows nothing of GLSL: no comments, no conditionals,
// no include guards; every other line is copied through with "\r\n" behind it.
#pragma once

#include <string>
#include <vector>

class ShaderLineMap;

class ShaderProcessor {
public:
    // Empties `out` and fills it with the expanded text of `path` (relative to the data root). With
    // `lines`, also records for every line of `out` the file and line it came from.
    void preprocess(std::string& out, const std::string& path, ShaderLineMap* lines = nullptr);
    // Appends the expanded text of `path` to `out`. Unreadable files, unparsable directives, include
    // cycles and expansions that read more than 256 files or grow past 16 MiB are fatal.
    void expandFile(const std::string& path, std::string& out);

private:
    struct IncludedFile {
        std::string identity; // the file's canonical path, the same however an include spells it
        std::string path;     // as the including file named it, for messages
        int line;             // the line being expanded, for messages about the file it includes
    };
    // `chain` holds the files being expanded, outermost first, so a cycle can be named in full;
    // `filesOpened` counts every file this expansion has read, repeats included.
    void expandInChain(const std::string& path, std::string& out, std::vector<IncludedFile>& chain,
                       int& filesOpened, ShaderLineMap* lines);
};

// The directive test and the name a directive line includes, for code that walks includes itself.
bool isIncludeDirective(const std::string& line);
std::string includeName(const std::string& line);

// Shared by every shader; created by the first shader and released at shut-down.
extern ShaderProcessor* processor;

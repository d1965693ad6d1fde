// The shader source preprocessor: expands `#include "name"` lines recursively, each name relative to
// the directory of the file that includes it. It knows nothing of GLSL: no comments, no conditionals,
// no include guards; every other line is copied through with "\r\n" behind it.
#pragma once

#include <string>
#include <vector>

class ShaderProcessor {
public:
    // Empties `out` and fills it with the expanded text of `path` (relative to the data root).
    void preprocess(std::string& out, const std::string& path);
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
                       int& filesOpened);
};

// Shared by every shader; created by the first shader and released at shut-down.
extern ShaderProcessor* processor;

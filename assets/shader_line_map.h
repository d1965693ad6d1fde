// Where each line of an expanded shader text came from (file and line before `#include` expansion),
// and compiler and linker logs rewritten through that record so their line numbers name the file a
// demo maker edits. Knows the log formats of Mesa and of the common desktop drivers; any other line
// passes through untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A line of an original shader file: its path relative to the data root and its 1-based number.
struct ShaderSourceLine {
    std::string file;
    int line = 0;
};

class ShaderLineMap {
public:
    // Forgets every recorded line.
    void clear();
    // Records the origin of the next line of the expanded text.
    void addLine(const std::string& file, int line);
    // Number of expanded lines recorded.
    int lineCount() const { return int(origins.size()); }
    // The origin of expanded line `expandedLine` (1-based); false when no such line was recorded.
    bool find(int expandedLine, ShaderSourceLine& out) const;

    // Rewrites every log line that names a line of the compiled text. `prefixLines` is the number of
    // lines the build put in front of the expanded text ("#version", stage defines), so compiled line
    // prefixLines + 1 is expanded line 1. Lines in the prefix or past the end are left as they are.
    std::string rewriteLog(const std::string& log, int prefixLines) const;

private:
    struct Origin {
        uint32_t file; // index into `files`
        int line;
    };
    std::string rewriteLine(const std::string& line, int prefixLines) const;

    std::vector<std::string> files; // each file once, in order of first use
    std::vector<Origin> origins;    // one per expanded line
};

// Lines in `text`, counting a last line without a line feed.
namespace assets {
int countLines(const std::string& text);
} // namespace assets

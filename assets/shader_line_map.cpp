// Shader line origins and log rewriting. Every build hands the compiler one source string, so a log
// line names string 0; a line naming any other string is not ours to rewrite.
#include "assets/shader_line_map.h"

#include <regex>

namespace {

// How one driver writes a position: the parts before and after it stay, the position becomes
// "file:line:".
struct LogFormat {
    std::regex pattern; // groups: 1 text before, 2 string index, 3 line, 4 text after
};

const std::vector<LogFormat>& logFormats() {
    static const std::vector<LogFormat> formats = {
        // Mesa: "0:12(5): error: ..."
        {std::regex(R"(^()(\d+):(\d+)\(\d+\): (.*)$)")},
        // glslang and several vendors: "ERROR: 0:12: ..." (also WARNING)
        {std::regex(R"(^([A-Z]+: )(\d+):(\d+): (.*)$)")},
        // NVIDIA: "0(12) : error C0000: ..."
        {std::regex(R"(^()(\d+)\((\d+)\) ?: (.*)$)")},
    };
    return formats;
}

} // namespace

int assets::countLines(const std::string& text) {
    int lines = 0;
    for (char c : text)
        if (c == '\n') ++lines;
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

void ShaderLineMap::clear() {
    files.clear();
    origins.clear();
}

void ShaderLineMap::addLine(const std::string& file, int line) {
    // Consecutive lines almost always come from the file of the line before.
    uint32_t index = uint32_t(files.size());
    if (!files.empty() && files.back() == file) {
        index = uint32_t(files.size() - 1);
    } else {
        for (uint32_t i = 0; i < files.size(); ++i)
            if (files[i] == file) index = i;
        if (index == files.size()) files.push_back(file);
    }
    origins.push_back({index, line});
}

bool ShaderLineMap::find(int expandedLine, ShaderSourceLine& out) const {
    if (expandedLine < 1 || expandedLine > int(origins.size())) return false;
    const Origin& origin = origins[size_t(expandedLine - 1)];
    out.file = files[origin.file];
    out.line = origin.line;
    return true;
}

std::string ShaderLineMap::rewriteLine(const std::string& line, int prefixLines) const {
    std::smatch match;
    for (const LogFormat& format : logFormats()) {
        if (!std::regex_match(line, match, format.pattern)) continue;
        if (match[2].str() != "0") return line;
        ShaderSourceLine origin;
        // Numbers too long for an int are not a line of ours either.
        if (match[3].length() > 9 || !find(std::stoi(match[3].str()) - prefixLines, origin)) return line;
        return match[1].str() + origin.file + ":" + std::to_string(origin.line) + ": " + match[4].str();
    }
    return line;
}

std::string ShaderLineMap::rewriteLog(const std::string& log, int prefixLines) const {
    std::string out;
    out.reserve(log.size() + 64);
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        bool hasNewline = end != std::string::npos;
        std::string line = log.substr(start, hasNewline ? end - start : std::string::npos);
        bool hasCarriageReturn = !line.empty() && line.back() == '\r';
        if (hasCarriageReturn) line.pop_back();
        out += rewriteLine(line, prefixLines);
        if (hasCarriageReturn) out += '\r';
        if (!hasNewline) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Include expansion for shader sources, line by line from the files under the data root. A file that
// includes itself, directly or through others, is fatal with the whole chain in the message rather
// than recursing until the stack runs out.
#include "assets/shader_processor.h"

#include "app/logger.h"
#include "assets/shader_line_map.h"
#include "platform/fsys.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

static constexpr size_t kReservedSourceChars = 10000;
// Without include guards a few small files that include each other many times expand to billions of
// lines; real shaders read a handful of files and a few kilobytes, far below these limits.
static constexpr int kMaxFilesPerShader = 256;
static constexpr size_t kMaxExpandedChars = 16u << 20;
static constexpr const char kIncludeDirective[] = "#include";
static constexpr size_t kIncludeDirectiveChars = sizeof kIncludeDirective - 1;

ShaderProcessor* processor = nullptr;

// Only the leading whitespace may stand before the directive; anything may follow it.
static bool isIncludeDirective(const std::string& line) {
    size_t start = 0;
    while (start < line.size() && isspace(static_cast<unsigned char>(line[start]))) ++start;
    return line.compare(start, kIncludeDirectiveChars, kIncludeDirective) == 0;
}

// The name between the first double quote and the next one, or the end of the line when the
// second quote is missing; empty when there is no quote or nothing between the quotes.
static std::string includeName(const std::string& line) {
    size_t start = line.find(kIncludeDirective) + kIncludeDirectiveChars;
    size_t open = line.find('"', start);
    if (open == std::string::npos) return std::string();
    size_t close = line.find('"', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Two spellings of one file ("fx/../fx/a.glsl" and "fx/a.glsl") must count as the same file in a cycle.
static std::string fileIdentity(const std::string& fullPath) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(fullPath, error);
    if (error) return std::filesystem::path(fullPath).lexically_normal().string();
    return canonical.string();
}

void ShaderProcessor::preprocess(std::string& out, const std::string& path, ShaderLineMap* lines) {
    out.clear();
    out.reserve(kReservedSourceChars);
    if (lines) lines->clear();
    Expansion expansion;
    expansion.lines = lines;
    expandInChain(path, out, expansion);
}

void ShaderProcessor::expandFile(const std::string& path, std::string& out) {
    Expansion expansion;
    expandInChain(path, out, expansion);
}

ShaderIncludeScan assets::scanShaderIncludes(const std::string& path) {
    ShaderIncludeScan scan;
    ShaderProcessor::Expansion expansion;
    expansion.scan = &scan;
    std::string text;
    ShaderProcessor().expandInChain(path, text, expansion);
    return scan;
}

// Messages name a file as a reader would write it: "shaders/fx/../common.glsl" reads
// "shaders/common.glsl".
static std::string readable(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

bool ShaderProcessor::expandInChain(const std::string& path, std::string& out, Expansion& expansion) {
    std::vector<IncludedFile>& chain = expansion.chain;
    ShaderIncludeScan* scan = expansion.scan;
    const std::string name = readable(path);
    // A scan names the including file and line, or the shader itself at the top.
    auto place = [&] {
        if (chain.empty()) return name;
        return readable(chain.back().path) + ":" + std::to_string(chain.back().line);
    };
    if (scan && std::find(scan->files.begin(), scan->files.end(), name) == scan->files.end())
        scan->files.push_back(name);
    auto reported = [&](const std::string& problem) {
        scan->problem = problem;
        return false;
    };

    if (++expansion.filesOpened > kMaxFilesPerShader) {
        if (scan)
            return reported(place() + ": includes more than " + std::to_string(kMaxFilesPerShader) +
                            " files");
        logger->error("Shader '%s' includes more than %d files (at '%s' line %d)", chain.front().path.c_str(),
                      kMaxFilesPerShader, chain.back().path.c_str(), chain.back().line);
    }
    std::string fullPath = fsys::buildDataPath(path);
    size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator == std::string::npos) {
        if (scan) return reported(name + ": the path names no folder");
        logger->error("Couldn't parse remove file name from shader path '%s'", path.c_str());
    }
    std::string directory = path.substr(0, lastSeparator + 1);

    // A directory opens as a stream that reads nothing; it must not expand to nothing in silence.
    std::error_code notFile;
    std::ifstream file;
    if (std::filesystem::is_regular_file(fullPath, notFile)) file.open(fullPath);
    if (!file.is_open()) {
        if (scan) return reported(place() + ": cannot open " + name);
        if (chain.empty()) logger->error("Couldn't open shader file '%s' for reading.", path.c_str());
        logger->error("Couldn't open shader file '%s' for reading (included from '%s' at line %d).",
                      path.c_str(), chain.back().path.c_str(), chain.back().line);
    }

    IncludedFile current{fileIdentity(fullPath), path, 0};
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].identity != current.identity) continue;
        if (scan) return reported(place() + ": #include cycle back to " + name);
        std::string cycle;
        for (size_t j = i; j < chain.size(); ++j) cycle += chain[j].path + " -> ";
        cycle += path;
        logger->error("Shader #include cycle: %s", cycle.c_str());
    }
    chain.push_back(current);
    const std::string origin = expansion.lines ? name : "";

    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        chain.back().line = lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isIncludeDirective(line)) {
            out += line;
            out += "\r\n";
            if (expansion.lines) expansion.lines->addLine(origin, lineNumber);
            if (out.size() > kMaxExpandedChars) {
                if (scan)
                    return reported(place() + ": expands to more than " + std::to_string(kMaxExpandedChars) +
                                    " bytes");
                logger->error("Shader '%s' expands to more than %zu bytes (at '%s' line %d)",
                              chain.front().path.c_str(), kMaxExpandedChars, path.c_str(), lineNumber);
            }
            continue;
        }
        std::string included = includeName(line);
        if (included.empty()) {
            if (scan) return reported(place() + ": #include without a name in double quotes");
            logger->error("Couldn't parse #include in shader '%s' at line %d", path.c_str(), lineNumber);
        }
        if (!expandInChain(directory + included, out, expansion)) return false;
    }
    chain.pop_back();
    return true;
}

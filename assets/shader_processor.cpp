// Include expansion for shader sources, line by line from the files under the data root. A file that
// includes itself, directly or through others, is fatal with the whole chain in the message rather
// than recursing until the stack runs out.
#include "assets/shader_processor.h"

#include "app/logger.h"
#include "assets/shader_line_map.h"
#include "platform/fsys.h"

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
bool isIncludeDirective(const std::string& line) {
    size_t start = 0;
    while (start < line.size() && isspace(static_cast<unsigned char>(line[start]))) ++start;
    return line.compare(start, kIncludeDirectiveChars, kIncludeDirective) == 0;
}

// The name between the first double quote and the next one, or the end of the line when the
// second quote is missing; empty when there is no quote or nothing between the quotes.
std::string includeName(const std::string& line) {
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
    std::vector<IncludedFile> chain;
    int filesOpened = 0;
    expandInChain(path, out, chain, filesOpened, lines);
}

void ShaderProcessor::expandFile(const std::string& path, std::string& out) {
    std::vector<IncludedFile> chain;
    int filesOpened = 0;
    expandInChain(path, out, chain, filesOpened, nullptr);
}

void ShaderProcessor::expandInChain(const std::string& path, std::string& out,
                                    std::vector<IncludedFile>& chain, int& filesOpened,
                                    ShaderLineMap* lines) {
    if (++filesOpened > kMaxFilesPerShader)
        logger->error("Shader '%s' includes more than %d files (at '%s' line %d)", chain.front().path.c_str(),
                      kMaxFilesPerShader, chain.back().path.c_str(), chain.back().line);
    std::string fullPath = fsys::buildDataPath(path);
    size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator == std::string::npos)
        logger->error("Couldn't parse remove file name from shader path '%s'", path.c_str());
    std::string directory = path.substr(0, lastSeparator + 1);

    // A directory opens as a stream that reads nothing; it must not expand to nothing in silence.
    std::error_code notFile;
    std::ifstream file;
    if (std::filesystem::is_regular_file(fullPath, notFile)) file.open(fullPath);
    if (!file.is_open()) {
        if (chain.empty()) logger->error("Couldn't open shader file '%s' for reading.", path.c_str());
        logger->error("Couldn't open shader file '%s' for reading (included from '%s' at line %d).",
                      path.c_str(), chain.back().path.c_str(), chain.back().line);
    }

    IncludedFile current{fileIdentity(fullPath), path, 0};
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].identity != current.identity) continue;
        std::string cycle;
        for (size_t j = i; j < chain.size(); ++j) cycle += chain[j].path + " -> ";
        cycle += path;
        logger->error("Shader #include cycle: %s", cycle.c_str());
    }
    chain.push_back(current);
    // Messages name the file as a reader would write it: "shaders/fx/../common.glsl" reads
    // "shaders/common.glsl".
    const std::string origin = lines ? std::filesystem::path(path).lexically_normal().generic_string() : "";

    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isIncludeDirective(line)) {
            out += line;
            out += "\r\n";
            if (lines) lines->addLine(origin, lineNumber);
            if (out.size() > kMaxExpandedChars)
                logger->error("Shader '%s' expands to more than %zu bytes (at '%s' line %d)",
                              chain.front().path.c_str(), kMaxExpandedChars, path.c_str(), lineNumber);
            continue;
        }
        std::string name = includeName(line);
        if (name.empty())
            logger->error("Couldn't parse #include in shader '%s' at line %d", path.c_str(), lineNumber);
        chain.back().line = lineNumber;
        expandInChain(directory + name, out, chain, filesOpened, lines);
    }
    chain.pop_back();
}

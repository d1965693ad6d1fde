// Material text parsing, line by line: trim, skip blanks and '#' comments, split into at most seven
// words, then header commands until "uniforms:" and typed uniform lines after it. Line numbers count
// every line from 1, blank and comment lines included.
#include "assets/material_parser.h"

#include "app/logger.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Turns material text into the fields of a Material in a single forward pass. parseMaterialText
// cuts the text into lines and sends them to parseHeaderLine until that returns StartUniforms, and
// from then on to parseUniformLine, with no way back to the header. Results are written straight
// into the caller's material, so a false return leaves behind whatever earlier lines had set. Bad
// uniform lines are dropped one by one; only a header line can end the parse early.
static constexpr int kMaxWords = 7;
static constexpr size_t kMaxLeadingWordChars = 49; // the first two words of a line
static constexpr size_t kMaxValueWordChars = 99;   // the other five
// Lines are cut at '\n' only, so '\r' has to be in this set for files with CRLF endings to parse
// alike.
static constexpr const char kWhitespace[] = " \t\r\n\v\f";

struct UniformKind {
    const char* keyword;
    MaterialUniformType type;
    int words; // keyword, name and values
    // Passed on as a format string, so it must take exactly one int, the line number.
    const char* countWarning;
};

static const UniformKind kUniformKinds[] = {
    {"float", kUniformFloat, 3, "%d: float requires 1 value."},
    {"int", kUniformInt, 3, "%d: int requires 1 value."},
    {"vec2", kUniformVec2, 4, "%d: Invalid uniform, vec2 requires 2 values."},
    {"vec3", kUniformVec3, 5, "%d: Invalid uniform, vec3 requires 3 values."},
    {"vec4", kUniformVec4, 6, "%d: Invalid uniform, vec4 requires 4 values."},
    {"texture2d", kUniformTexture2d, 3, "%d: texture2d requires 1 value."},
    {"texture3d", kUniformTexture3d, 3, "%d: texture3d requires 1 value."},
};

struct Line {
    int number = 0;
    std::vector<std::string> words; // at most kMaxWords
};

static std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

static std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t position = 0;
    // The limit is one above the longest valid line, vec4 with 6 words, so a surplus word still
    // shows up in the count check: "vec4 c 1 0 0 1 9" yields 7 words and is refused.
    while (int(words.size()) < kMaxWords) {
        size_t start = line.find_first_not_of(kWhitespace, position);
        if (start == std::string::npos) break;
        size_t end = line.find_first_of(kWhitespace, start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        position = end;
    }
    return words;
}

// Words longer than the format allows are refused whole rather than cut into a different name.
static bool wordsFitLimits(const Line& line) {
    for (size_t i = 0; i < line.words.size(); ++i) {
        size_t limit = i < 2 ? kMaxLeadingWordChars : kMaxValueWordChars;
        if (line.words[i].size() <= limit) continue;
        logger->warning("%d: Word '%s' is longer than %d characters.", line.number, line.words[i].c_str(),
                        int(limit));
        return false;
    }
    return true;
}

// The longest numeric prefix counts and trailing characters are ignored, as std::stof reads it.
static bool parseFloatWord(const std::string& word, float& value) {
    // strtof sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // reject good numbers.
    errno = 0;
    char* end = nullptr;
    value = strtof(word.c_str(), &end);
    return end != word.c_str() && errno != ERANGE;
}

// Reads a decimal prefix, so "12abc" gives 12 and "3.7" gives 3; value is untouched on failure.
static bool parseIntWord(const std::string& word, int32_t& value) {
    errno = 0;
    char* end = nullptr;
    long parsed = strtol(word.c_str(), &end, 10);
    // Where long is 64 bits wide, 3000000000 raises no ERANGE and only the comparison with the
    // int32_t limits refuses it.
    if (end == word.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = int32_t(parsed);
    return true;
}

enum class HeaderResult { Continue, StartUniforms, Fail };

static HeaderResult parseHeaderLine(Material& material, const Line& line,
                                    const ShaderNameCheck& isShaderLoaded) {
    const std::string& command = line.words[0];
    if (command == "of") {
        if (line.words.size() < 2)
            logger->warning("%d: Invalid parent.", line.number);
        else
            material.parents.push_back(line.words[1]);
        return HeaderResult::Continue;
    }
    if (command == "shader") {
        if (line.words.size() < 2) {
            logger->warning("%d: Invalid shader.", line.number);
            return HeaderResult::Fail;
        }
        if (!isShaderLoaded(line.words[1])) {
            logger->warning("%d: Invalid shader name '%s'", line.number, line.words[1].c_str());
            return HeaderResult::Fail;
        }
        material.shaderName = line.words[1];
        return HeaderResult::Continue;
    }
    if (command == "uniforms:") {
        if (material.shaderName.empty()) {
            logger->warning("%d: Shader not defined before uniforms.", line.number);
            return HeaderResult::Fail;
        }
        return HeaderResult::StartUniforms;
    }
    logger->warning("%d: Invalid cmd word '%s'!", line.number, command.c_str());
    return HeaderResult::Continue;
}

// Builds the uniform in a local and stores it last, so a faulty line leaves an earlier uniform of
// that name as it was.
static void parseUniformLine(Material& material, const Line& line) {
    if (line.words.size() < 3) {
        logger->warning("%d: Invalid uniform.", line.number);
        return;
    }
    const UniformKind* kind = nullptr;
    for (const UniformKind& candidate : kUniformKinds) {
        if (line.words[0] == candidate.keyword) kind = &candidate;
    }
    if (!kind) {
        logger->warning("%d: Invalid type %s", line.number, line.words[0].c_str());
        return;
    }
    // The exact count also keeps the reads below in range: vec4 has 6 words, so its values are
    // words 2 to 5.
    if (int(line.words.size()) != kind->words) {
        logger->warning(kind->countWarning, line.number);
        return;
    }

    MaterialUniform uniform;
    uniform.type = kind->type;
    if (kind->type == kUniformTexture2d || kind->type == kUniformTexture3d) {
        uniform.textureName = line.words[2];
    } else if (kind->type == kUniformInt) {
        if (!parseIntWord(line.words[2], uniform.values.ints[0])) {
            logger->warning("%d: Invalid integer '%s'.", line.number, line.words[2].c_str());
            return;
        }
    } else {
        for (int i = 0; i < kind->words - 2; ++i) {
            if (!parseFloatWord(line.words[2 + i], uniform.values.floats[i])) {
                logger->warning("%d: Invalid number '%s'.", line.number, line.words[2 + i].c_str());
                return;
            }
        }
    }
    // The last valid line for a name wins.
    material.uniforms[line.words[1]] = uniform;
}

bool assets::parseMaterialText(Material& material, const std::string& text,
                               const ShaderNameCheck& isShaderLoaded) {
    // The text counts up to its first zero byte, like the file's text with its terminator.
    const std::string content = text.substr(0, text.find('\0'));
    bool inUniforms = false;
    size_t position = 0;
    int lineNumber = 0;
    while (position < content.size()) {
        size_t end = content.find('\n', position);
        if (end == std::string::npos) end = content.size();
        Line line;
        line.number = ++lineNumber;
        std::string trimmed = trim(content.substr(position, end - position));
        // Moved on before the continue statements, which would otherwise repeat this line forever.
        // For a last line without '\n' this is size + 1, which ends the loop.
        position = end + 1;
        // A '#' counts only as the first character: in "float x 1 # note" it is a word, making 5
        // words where float takes 3.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        line.words = splitWords(trimmed);
        // An overlong word drops the line without failing the parse, even on a shader line; a
        // following "uniforms:" then fails if no other line has set a shader.
        if (!wordsFitLimits(line)) continue;

        if (inUniforms) {
            parseUniformLine(material, line);
            continue;
        }
        HeaderResult result = parseHeaderLine(material, line, isShaderLoaded);
        if (result == HeaderResult::Fail) return false;
        if (result == HeaderResult::StartUniforms) inUniforms = true;
    }
    // Also reached by text without a shader or "uniforms:" line, so shaderName may still be empty.
    return true;
}

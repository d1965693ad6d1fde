// Parameter scanner: a small C-family lexer (comments dropped, string literals kept with their line)
// and pattern matches over its tokens. Deliberately shallow: it knows the shapes in which the demo
// touches its parameter map, not C++; a name built at run time is invisible to it.
#include "param_scan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace timeline {
namespace {

const char* const kParamMapType = "ParamMap";
// scanShaderSource compares exactly two characters against this prefix, so a prefix of another
// length needs that count changed too.
const char* const kShaderParamPrefix = "p_";
const char* const kCppExtensions[] = {".cpp", ".cc", ".cxx", ".h", ".hpp"};
const char* const kShaderExtensions[] = {".glsl", ".vert", ".frag", ".geom"};
// Lookups that take the name as their first argument; emplace and try_emplace insert it.
const char* const kNamedLookups[] = {"emplace", "try_emplace", "at"};
const char* const kPrecisions[] = {"lowp", "mediump", "highp"};

enum class TokenKind { kIdentifier, kString, kCharacter, kNumber, kPunct };

struct Token {
    TokenKind kind;
    std::string text; // for strings: the characters between the quotes
    int line;
};

// The cast is needed because the <cctype> functions are undefined for negative values, which a
// signed char holds for bytes above 127.
bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Turns text into tokens in one pass, with `pos` and `line` moving forward together: a step that
// passes a newline has to add to `line`, or later uses are reported on the wrong line. The class
// holds a reference to the text, which must outlive it, while the tokens own copies of their
// characters. Since tokens() leaves `pos` at the end, one Lexer serves one call.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text(text) {}

    // Each branch moves `pos` by at least one character, so the loop ends on any input. The order
    // matters: comments are tested before punctuation, or `//` would come out as two `/` tokens.
    std::vector<Token> tokens() {
        std::vector<Token> out;
        while (pos < text.size()) {
            char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
            } else if (startsWith("//")) {
                while (pos < text.size() && text[pos] != '\n') ++pos;
            } else if (startsWith("/*")) {
                skipBlockComment();
            } else if (c == '"' || c == '\'') {
                out.push_back(quoted(c));
            } else if (isIdentifierStart(c)) {
                out.push_back(identifierOrRawString());
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t start = pos;
                while (pos < text.size() && (isIdentifierChar(text[pos]) || text[pos] == '.')) ++pos;
                out.push_back({TokenKind::kNumber, text.substr(start, pos - start), line});
            } else {
                out.push_back(punct());
            }
        }
        return out;
    }

private:
    bool startsWith(const char* s) const {
        return text.compare(pos, std::char_traits<char>::length(s), s) == 0;
    }

    void skipBlockComment() {
        size_t end = text.find("*/", pos + 2);
        end = end == std::string::npos ? text.size() : end + 2;
        line += int(std::count(text.begin() + long(pos), text.begin() + long(end), '\n'));
        pos = end;
    }

    // A "..." or '...' literal; escapes are stepped over, not decoded (parameter names have none).
    Token quoted(char quote) {
        Token token{quote == '"' ? TokenKind::kString : TokenKind::kCharacter, "", line};
        ++pos;
        // An unescaped newline ends an unclosed literal and stays in place for tokens() to count.
        while (pos < text.size() && text[pos] != quote && text[pos] != '\n') {
            // Taking the backslash together with the character after it keeps an escaped quote
            // from ending the literal: `a\"b` stays one token, backslash included.
            if (text[pos] == '\\' && pos + 1 < text.size()) token.text += text[pos++];
            token.text += text[pos++];
        }
        if (pos < text.size() && text[pos] == quote) ++pos;
        return token;
    }

    // R"delim(...)delim" spans lines and holds quotes; any other identifier ends at a non-word char.
    Token identifierOrRawString() {
        size_t start = pos;
        while (pos < text.size() && isIdentifierChar(text[pos])) ++pos;
        std::string word = text.substr(start, pos - start);
        // Up to three letters ending in R cover the prefixes R, LR, uR, UR and u8R; the word
        // counts as a prefix only when a quote follows directly.
        bool rawPrefix = !word.empty() && word.back() == 'R' && word.size() <= 3;
        if (!rawPrefix || pos >= text.size() || text[pos] != '"') return {TokenKind::kIdentifier, word, line};
        size_t open = text.find('(', pos);
        if (open == std::string::npos) return {TokenKind::kIdentifier, word, line};
        // For `R"x(a"b)x"` the delimiter is x and the text searched for is `)x"`, so the inner
        // quote does not end the literal.
        std::string closing = ")" + text.substr(pos + 1, open - pos - 1) + "\"";
        size_t end = text.find(closing, open);
        end = end == std::string::npos ? text.size() : end;
        Token token{TokenKind::kString, text.substr(open + 1, end - open - 1), line};
        line += int(std::count(text.begin() + long(pos), text.begin() + long(end), '\n'));
        pos = std::min(text.size(), end + closing.size());
        return token;
    }

    // Two-character operators are tried first because the matchers rely on them being whole: `==`
    // must not look like an assignment, nor `::` like the colon of a range for.
    Token punct() {
        static const char* const kTwoChar[] = {"==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "%=",
                                               "&=", "|=", "^=", "->", "::", "&&", "||", "++", "--"};
        for (const char* op : kTwoChar)
            if (startsWith(op)) {
                pos += 2;
                return {TokenKind::kPunct, op, line};
            }
        return {TokenKind::kPunct, std::string(1, text[pos++]), line};
    }

    const std::string& text;
    size_t pos = 0;
    int line = 1;
};

// The bounds test lives here so that the matchers can look several tokens ahead, even past the
// end, and just get false. A null `text` accepts any token of the kind.
bool is(const std::vector<Token>& tokens, size_t i, TokenKind kind, const char* text = nullptr) {
    return i < tokens.size() && tokens[i].kind == kind && (!text || tokens[i].text == text);
}

bool isPunct(const std::vector<Token>& tokens, size_t i, const char* text) {
    return is(tokens, i, TokenKind::kPunct, text);
}

template <size_t N> bool isOneOf(const std::string& word, const char* const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* item) { return word == item; });
}

// Index of the bracket that closes the one at `open`, searching forwards; tokens.size() if none.
size_t findClosing(const std::vector<Token>& tokens, size_t open, const char* openText,
                   const char* closeText) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (isPunct(tokens, i, openText)) ++depth;
        if (isPunct(tokens, i, closeText) && --depth == 0) return i;
    }
    return tokens.size();
}

// Index of the bracket that opens the one at `close`, searching backwards; SIZE_MAX if none.
size_t findOpening(const std::vector<Token>& tokens, size_t close, const char* openText,
                   const char* closeText) {
    int depth = 0;
    // Starting one past `close` and decrementing in the test lets the unsigned index visit `close`
    // first and 0 last without wrapping inside the body.
    for (size_t i = close + 1; i-- > 0;) {
        if (isPunct(tokens, i, closeText)) ++depth;
        if (isPunct(tokens, i, openText) && --depth == 0) return i;
    }
    return SIZE_MAX;
}

// Whether the expression that ends just before token `end` (exclusive) denotes a parameter map:
// `params`, `player->params`, `ns::params`, `(*params)`, `(*ns::params)` or `paramsOf()`.
bool endsWithMap(const std::vector<Token>& tokens, size_t end, const std::set<std::string>& mapNames) {
    if (end == 0) return false;
    size_t last = end - 1;
    if (is(tokens, last, TokenKind::kIdentifier)) return mapNames.count(tokens[last].text) > 0;
    if (!isPunct(tokens, last, ")")) return false;
    size_t open = findOpening(tokens, last, "(", ")");
    if (open == SIZE_MAX) return false;
    // Empty parentheses are a call, and the answer then rests on what stands before them:
    // `paramsOf()` recurses with `end` at the `(` and finds the name `paramsOf`. Each step moves
    // `end` back, so the recursion ends.
    if (open + 1 == last) return open > 0 && endsWithMap(tokens, open, mapNames); // a call: f()
    // A dereferenced, possibly qualified name: ( * a :: b ).
    if (!isPunct(tokens, open + 1, "*")) return false;
    // Counted from `open`, names sit at even offsets and `::` at odd ones. In `(*ns::params)` the
    // star is at 1, `ns` at 2, `::` at 3, `params` at 4 and the `)` at 5.
    for (size_t k = open + 2; k < last; ++k) {
        bool expected =
            (k - open) % 2 == 0 ? is(tokens, k, TokenKind::kIdentifier) : isPunct(tokens, k, "::");
        if (!expected) return false;
    }
    // An odd distance means the last token before `)` is a name; `(*)` and `(*ns::)`, with
    // distances 2 and 4, are refused.
    return (last - open) % 2 == 1 && mapNames.count(tokens[last - 1].text) > 0;
}

bool isWriteOperator(const std::vector<Token>& tokens, size_t i) {
    static const char* const kAssignments[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
    return i < tokens.size() && tokens[i].kind == TokenKind::kPunct && isOneOf(tokens[i].text, kAssignments);
}

void addUse(std::vector<ParamUse>& uses, const Token& name, const std::string& file, bool write) {
    uses.push_back({name.text, file, name.line, write});
}

// map["name"]: a read, a write (name = ...) or both (name += ...).
void matchSubscript(const std::vector<Token>& tokens, size_t i, const std::set<std::string>& mapNames,
                    const std::string& file, std::vector<ParamUse>& uses) {
    if (!isPunct(tokens, i, "[") || !is(tokens, i + 1, TokenKind::kString) || !isPunct(tokens, i + 2, "]"))
        return;
    if (!endsWithMap(tokens, i, mapNames)) return;
    const Token& name = tokens[i + 1];
    // The token after `]` decides: `m["a"] = 1` gives one write, `m["a"] += 1` a read and then a
    // write, and a plain `m["a"]` a read.
    bool assigned = isWriteOperator(tokens, i + 3);
    bool plainAssignment = assigned && tokens[i + 3].text == "=";
    if (!plainAssignment) addUse(uses, name, file, false);
    if (assigned) addUse(uses, name, file, true);
}

// map.emplace("name", ...), map->try_emplace("name", ...), map.at("name").
void matchNamedLookup(const std::vector<Token>& tokens, size_t i, const std::set<std::string>& mapNames,
                      const std::string& file, std::vector<ParamUse>& uses) {
    if (!(isPunct(tokens, i, ".") || isPunct(tokens, i, "->"))) return;
    if (!is(tokens, i + 1, TokenKind::kIdentifier) || !isOneOf(tokens[i + 1].text, kNamedLookups)) return;
    if (!isPunct(tokens, i + 2, "(") || !is(tokens, i + 3, TokenKind::kString)) return;
    // Inserting lookups are recorded as reads too; only an assignment through a subscript counts
    // as a write.
    if (endsWithMap(tokens, i, mapNames)) addUse(uses, tokens[i + 3], file, false);
}

// for (const char* name : {"a", "b"}) map.try_emplace(name, 0.0f);  -- or map[name] in the body.
void matchSeedLoop(const std::vector<Token>& tokens, size_t i, const std::set<std::string>& mapNames,
                   const std::string& file, std::vector<ParamUse>& uses) {
    if (!is(tokens, i, TokenKind::kIdentifier, "for") || !isPunct(tokens, i + 1, "(")) return;
    size_t close = findClosing(tokens, i + 1, "(", ")");
    // Since `::` is lexed as one token, qualified types in the loop header do not stop this
    // search. A classic for without a colon runs on to `close` and is turned away below.
    size_t colon = i + 2;
    while (colon < close && !isPunct(tokens, colon, ":")) ++colon;
    if (colon >= close || !is(tokens, colon - 1, TokenKind::kIdentifier) || !isPunct(tokens, colon + 1, "{"))
        return;
    const std::string& variable = tokens[colon - 1].text;
    std::vector<size_t> literals;
    size_t k = colon + 2;
    // Steps of two go from literal to literal over the commas; a literal with no comma after it
    // ends the list. Both `{"a", "b"}` and `{"a", "b",}` leave `k` on the closing brace.
    for (; k < close && is(tokens, k, TokenKind::kString); k += 2) {
        literals.push_back(k);
        if (!isPunct(tokens, k + 1, ",")) {
            ++k;
            break;
        }
    }
    // A list with anything but literals, such as `{"a", x}`, leaves `k` on the odd element and is
    // dropped whole. The brace must also stand right before the `)`.
    if (literals.empty() || !isPunct(tokens, k, "}") || k + 1 != close) return;
    // The body: a braced block, or one statement up to its ';'.
    size_t bodyEnd = close + 1;
    if (isPunct(tokens, bodyEnd, "{"))
        bodyEnd = findClosing(tokens, bodyEnd, "{", "}");
    else
        while (bodyEnd < tokens.size() && !isPunct(tokens, bodyEnd, ";")) ++bodyEnd;
    bool seeds = false;
    for (size_t b = close + 1; b < bodyEnd && !seeds; ++b) {
        bool subscript = isPunct(tokens, b, "[") &&
                         is(tokens, b + 1, TokenKind::kIdentifier, variable.c_str()) &&
                         isPunct(tokens, b + 2, "]") && endsWithMap(tokens, b, mapNames);
        bool lookup = (isPunct(tokens, b, ".") || isPunct(tokens, b, "->")) &&
                      is(tokens, b + 1, TokenKind::kIdentifier) &&
                      isOneOf(tokens[b + 1].text, kNamedLookups) && isPunct(tokens, b + 2, "(") &&
                      is(tokens, b + 3, TokenKind::kIdentifier, variable.c_str()) &&
                      endsWithMap(tokens, b, mapNames);
        seeds = subscript || lookup;
    }
    if (seeds)
        for (size_t literal : literals) addUse(uses, tokens[literal], file, false);
}

bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

} // namespace

void collectParamMapNames(const std::string& text, std::set<std::string>& mapNames) {
    static const char* const kDeclarators[] = {"const", "volatile", "&", "&&", "*"};
    std::vector<Token> tokens = Lexer(text).tokens();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!is(tokens, i, TokenKind::kIdentifier, kParamMapType)) continue;
        size_t k = i + 1;
        while (k < tokens.size() && isOneOf(tokens[k].text, kDeclarators)) ++k;
        // A type with no name after it, as in `struct ParamMap {` or `vector<ParamMap>`, adds
        // nothing; `operator` is excluded because `ParamMap& operator=` would otherwise add the
        // keyword as a map name.
        if (!is(tokens, k, TokenKind::kIdentifier) || tokens[k].text == "operator") continue;
        while (isPunct(tokens, k + 1, "::") && is(tokens, k + 2, TokenKind::kIdentifier)) k += 2;
        // For `ParamMap& Player::params()` the walk over `::` ends at `params`, the word that
        // endsWithMap will see before the parentheses.
        mapNames.insert(tokens[k].text);
    }
}

void scanCppSource(const std::string& text, const std::string& fileName,
                   const std::set<std::string>& mapNames, std::vector<ParamUse>& uses) {
    std::vector<Token> tokens = Lexer(text).tokens();
    // Every matcher is tried at every token, yet they do not record the same use twice: they start
    // from `[`, from `.` or `->`, and from `for`, and inside a seed loop the subscript holds a
    // variable, which matchSubscript does not accept.
    for (size_t i = 0; i < tokens.size(); ++i) {
        matchSubscript(tokens, i, mapNames, fileName, uses);
        matchNamedLookup(tokens, i, mapNames, fileName, uses);
        matchSeedLoop(tokens, i, mapNames, fileName, uses);
    }
}

void scanShaderSource(const std::string& text, const std::string& fileName, std::vector<ParamUse>& uses) {
    std::vector<Token> tokens = Lexer(text).tokens();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!is(tokens, i, TokenKind::kIdentifier, "uniform")) continue;
        size_t k = i + 1;
        if (k < tokens.size() && isOneOf(tokens[k].text, kPrecisions)) ++k;
        if (!is(tokens, k, TokenKind::kIdentifier, "float")) continue;
        // Names separated by commas up to the ';'; an array or an initialiser ends the list.
        for (++k; is(tokens, k, TokenKind::kIdentifier); k += 2) {
            // `uniform float p_a, time, p_b;` yields p_a and p_b: a name without the prefix is
            // passed over and the list goes on. A bare `p_` has nothing after the prefix and is
            // ignored.
            if (tokens[k].text.compare(0, 2, kShaderParamPrefix) == 0 && tokens[k].text.size() > 2 &&
                !isPunct(tokens, k + 1, "["))
                addUse(uses, tokens[k], fileName, false);
            if (!isPunct(tokens, k + 1, ",")) break;
        }
    }
}

bool scanSources(const std::vector<std::string>& paths, std::vector<ParamUse>& uses, std::string& error) {
    // Listing, reading and scanning are separate stages. Every false return comes before the first
    // scan, so `uses` is then unchanged.
    std::vector<fs::path> files;
    for (const std::string& path : paths) {
        std::error_code code;
        if (fs::is_directory(path, code)) {
            // Errors in listing arrive through `code`; the loop stops on the first one and the
            // check after the branches turns it into a failure, so a partly listed directory is
            // not taken for a whole one.
            for (fs::recursive_directory_iterator it(path, code), end; !code && it != end; it.increment(code))
                if (it->is_regular_file()) files.push_back(it->path());
        } else if (fs::is_regular_file(path, code)) {
            files.push_back(path);
        } else {
            error = "cannot read sources at " + path;
            return false;
        }
        if (code) {
            error = "cannot list " + path + ": " + code.message();
            return false;
        }
    }
    // Directory iteration order is unspecified; sorting makes the order of the uses the same from
    // run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<fs::path, std::string>> cpp, shaders;
    for (const fs::path& file : files) {
        std::string extension = file.extension().string();
        bool isCpp = isOneOf(extension, kCppExtensions), isShader = isOneOf(extension, kShaderExtensions);
        if (!isCpp && !isShader) continue;
        std::string text;
        if (!readFile(file, text)) {
            error = "cannot read " + file.string();
            return false;
        }
        (isCpp ? cpp : shaders).emplace_back(file, std::move(text));
    }
    std::set<std::string> mapNames;
    // All C++ texts must go through this pass before the next one starts: a.cpp may use a map that
    // only z.h declares.
    for (const auto& [file, text] : cpp) collectParamMapNames(text, mapNames);
    for (const auto& [file, text] : cpp) scanCppSource(text, file.string(), mapNames, uses);
    for (const auto& [file, text] : shaders) scanShaderSource(text, file.string(), uses);
    return true;
}

} // namespace timeline

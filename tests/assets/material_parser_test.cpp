// The material text format without GL: header commands and their failures with line numbers, every
// uniform warning, word counts, number prefixes, and the material map's file-time rule.
#include "asset_test_support.h"
#include "assets/asset_map.h"
#include "assets/material.h"
#include "assets/material_parser.h"

#include <gtest/gtest.h>

namespace {

// Each parser test feeds a text through parse(), which hands parseMaterialText a shader check of
// its own and captures stderr, so the outcome, the filled material and the warnings can be
// compared without any shader loaded. Header mistakes either fail the parse or only warn, while a
// bad uniform line costs just that line. The last test goes through MaterialMap::load and real
// files instead, because which files are parsed again depends on stored file times.
struct ParseResult {
    bool ok = false;
    Material material;
    std::string log;
};

// Only the shader "basic" counts as loaded.
ParseResult parse(const std::string& text) {
    ParseResult result;
    ::testing::internal::CaptureStderr();
    // The material is filled in place and returned even when parsing fails; the lambda takes the
    // place of a lookup among loaded shaders.
    result.ok = assets::parseMaterialText(result.material, text,
                                          [](const std::string& name) { return name == "basic"; });
    result.log = ::testing::internal::GetCapturedStderr();
    return result;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches count as well: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(MaterialParse, CommentShaderAndUniformsLineParsesWithNoUniforms) {
    ParseResult r = parse("# a comment\nshader basic\nuniforms:\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.material.shaderName, "basic");
    EXPECT_TRUE(r.material.uniforms.empty());
    EXPECT_EQ(r.log, "");
}

TEST(MaterialParse, FileWithoutUniformsSectionIsValid) {
    // A shader is required only once "uniforms:" is reached, so a text of parents alone passes
    // with an empty shader name. Blank lines, indentation and repeated spaces do not matter.
    ParseResult r = parse("of base\n\n  of   other  \n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.material.shaderName, "");
    EXPECT_EQ(r.material.parents, (std::vector<std::string>{"base", "other"}));
}

TEST(MaterialParse, HeaderErrorsFailWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {"# comment\n\nuniforms:\nshader basic\n", "WARNING: 3: Shader not defined before uniforms.\n"},
        {"\n\n\n\nshader\n", "WARNING: 5: Invalid shader.\n"},
        {"#\nshader nope\nuniforms:\n", "WARNING: 2: Invalid shader name 'nope'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseResult r = parse(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.log, c.warning);
    }
}

TEST(MaterialParse, UnknownCommandWarnsAndParsingGoesOn) {
    // A misspelt command and an "of" without a name both only warn, so the shader and the uniform
    // around them are still taken.
    ParseResult r = parse("shadr basic\nshader basic\nof\nuniforms:\nfloat k 1\n");
    EXPECT_TRUE(r.ok);
    EXPECT_NE(r.log.find("WARNING: 1: Invalid cmd word 'shadr'!\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("WARNING: 3: Invalid parent.\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.material.uniforms.size(), 1u);
}

TEST(MaterialParse, EachUniformWarningSkipsItsLine) {
    struct Case {
        const char* line;
        const char* warning;
    };
    // The shader line, a blank line and "uniforms:" come first, so the line under test is number 4
    // throughout. Type names are case-sensitive, and a number needs at least one usable leading
    // character and must fit its type.
    const Case cases[] = {
        {"float k", "4: Invalid uniform."},
        {"double k 1", "4: Invalid type double"},
        {"Float k 1", "4: Invalid type Float"},
        {"float k 1 2", "4: float requires 1 value."},
        {"int k 1 2", "4: int requires 1 value."},
        {"vec2 k 1", "4: Invalid uniform, vec2 requires 2 values."},
        {"vec3 k 1 2", "4: Invalid uniform, vec3 requires 3 values."},
        {"vec3 k 1 2 3 4", "4: Invalid uniform, vec3 requires 3 values."},
        {"vec4 k 1 2 3", "4: Invalid uniform, vec4 requires 4 values."},
        {"texture2d k a b", "4: texture2d requires 1 value."},
        {"texture3d k a b", "4: texture3d requires 1 value."},
        {"float k abc", "4: Invalid number 'abc'."},
        {"int k x1", "4: Invalid integer 'x1'."},
        {"int k 99999999999", "4: Invalid integer '99999999999'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParseResult r = parse(std::string("shader basic\n\nuniforms:\n") + c.line + "\n");
        EXPECT_TRUE(r.ok);
        // Equality rather than a search: one bad line gives exactly one warning, and the parse as
        // a whole still succeeds.
        EXPECT_EQ(r.log, std::string("WARNING: ") + c.warning + "\n");
        EXPECT_TRUE(r.material.uniforms.empty());
    }
}

TEST(MaterialParse, WordsAfterTheSeventhAreIgnored) {
    // Nine words count as seven, so a vec4 line with extra words fails and a seventh-word limit
    // can never make a long line valid.
    ParseResult r = parse("shader basic\nuniforms:\nvec4 v 1 2 3 4 5 6 7\nvec4 w 1 2 3 4\n");
    // Of the seven words kept, type and name take two, which leaves five values, one more than a
    // vec4 accepts. The six-word line for w stays under the limit.
    EXPECT_EQ(r.log, "WARNING: 3: Invalid uniform, vec4 requires 4 values.\n");
    EXPECT_EQ(r.material.uniforms.count("v"), 0u);
    EXPECT_EQ(r.material.uniforms.count("w"), 1u);
}

TEST(MaterialParse, NumbersTakeTheLongestPrefix) {
    // A number ends at the first character that cannot continue it, without a warning: 42px gives
    // 42, and the integer -7.9 stops at the dot and gives -7. Signs, exponents and a missing digit
    // on either side of the dot are accepted.
    ParseResult r = parse("shader basic\nuniforms:\n"
                          "float f 2.5abc\n"
                          "int i 42px\n"
                          "int j -7.9\n"
                          "vec2 v 1e2 .5x\n"
                          "vec4 w -1 +2 3. 4e-1\n");
    EXPECT_EQ(r.log, "");
    const MaterialUniforms& u = r.material.uniforms;
    EXPECT_EQ(u.at("f").type, kUniformFloat);
    EXPECT_FLOAT_EQ(u.at("f").values.floats[0], 2.5f);
    // Components that the type does not use stay zero.
    EXPECT_EQ(u.at("f").values.floats[1], 0.0f);
    EXPECT_EQ(u.at("i").type, kUniformInt);
    EXPECT_EQ(u.at("i").values.ints[0], 42);
    EXPECT_EQ(u.at("j").values.ints[0], -7);
    EXPECT_FLOAT_EQ(u.at("v").values.floats[0], 100.0f);
    EXPECT_FLOAT_EQ(u.at("v").values.floats[1], 0.5f);
    EXPECT_EQ(u.at("v").values.floats[2], 0.0f);
    const float expected[4] = {-1.0f, 2.0f, 3.0f, 0.4f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(u.at("w").values.floats[i], expected[i]);
}

TEST(MaterialParse, TexturesKeepTheirNameAndLaterLinesReplaceEarlierOnes) {
    // Carriage returns and tabs count as blanks, so files with Windows line ends parse alike.
    // Texture names keep their case and dots, and the second k replaces the first instead of
    // adding an entry.
    ParseResult r = parse("shader basic\r\n\tuniforms:\t\r\ntexture2d tex Stone.v2\r\n"
                          "texture3d lut colorlut\nfloat k 1\nfloat k 2\n");
    EXPECT_EQ(r.log, "");
    const MaterialUniforms& u = r.material.uniforms;
    EXPECT_EQ(u.at("tex").type, kUniformTexture2d);
    EXPECT_EQ(u.at("tex").textureName, "Stone.v2");
    EXPECT_EQ(u.at("tex").values.floats[0], 0.0f);
    EXPECT_EQ(u.at("lut").type, kUniformTexture3d);
    EXPECT_EQ(u.at("lut").textureName, "colorlut");
    EXPECT_FLOAT_EQ(u.at("k").values.floats[0], 2.0f);
}

TEST(MaterialParse, UniformsSectionHasNoWayBack) {
    // After "uniforms:" a header command is read as a uniform line: "shader" would be the type and
    // "basic" the name, and with no value it is refused just as "float k" is.
    ParseResult r = parse("shader basic\nuniforms:\nshader basic\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.log, "WARNING: 3: Invalid uniform.\n");
}

TEST(MaterialParse, TextEndsAtTheFirstZeroByte) {
    const char text[] = "shader basic\nuniforms:\nfloat a 1\n\0float b 2\n";
    // The explicit length keeps the embedded zero and the text after it, dropping only the
    // terminator; built from the bare pointer, the string would end at the zero before the parser
    // ever saw it.
    ParseResult r = parse(std::string(text, sizeof text - 1));
    EXPECT_EQ(r.material.uniforms.count("a"), 1u);
    EXPECT_EQ(r.material.uniforms.count("b"), 0u);
}

TEST(MaterialParse, OverlongWordsAreRefusedWhole) {
    // The limits differ: 49 characters for a uniform's name, 99 for a value. Both strings are one
    // over, while the 99-character texture name of u just fits, so u is the one uniform kept.
    std::string name50(50, 'n');
    std::string value100(100, 't');
    ParseResult r = parse("shader basic\nuniforms:\nfloat " + name50 + " 1\ntexture2d t " + value100 +
                          "\ntexture2d u " + std::string(99, 't') + "\n");
    EXPECT_EQ(countOf(r.log, "is longer than"), 2);
    EXPECT_NE(r.log.find("WARNING: 3: Word '" + name50 + "' is longer than 49 characters.\n"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("WARNING: 4: Word '" + value100 + "' is longer than 99 characters.\n"),
              std::string::npos)
        << r.log;
    EXPECT_EQ(r.material.uniforms.size(), 1u);
}

TEST(MaterialMapLoad, FailedFileIsParsedAgainAndGoodFileOnlyWhenNewer) {
    assettest::TempDataRoot root;
    assettest::writeText(root.path("materials/broken.mat"), "shader nothing_loaded\nuniforms:\n");
    // The parent is never loaded successfully, yet this file loads, since parents are not resolved
    // at load time. It has no uniforms section and so needs no shader either.
    assettest::writeText(root.path("materials/plain.mat"), "# parents only\nof broken\n");
    MaterialMap map;

    ::testing::internal::CaptureStderr();
    // The result is true only when a file was parsed and stored, so false covers both a failed
    // parse and an unchanged file. The log tells them apart: the broken file warns twice, while
    // the good one is announced once.
    EXPECT_FALSE(map.load("broken.mat"));
    EXPECT_FALSE(map.load("broken.mat"));
    EXPECT_TRUE(map.load("plain.mat"));
    EXPECT_FALSE(map.load("plain.mat"));
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(countOf(log, "WARNING: 1: Invalid shader name 'nothing_loaded'"), 2);
    EXPECT_EQ(countOf(log, "Loading material materials/plain.mat"), 1);
    EXPECT_EQ(map.find("broken"), nullptr);
    ASSERT_NE(map.find("plain"), nullptr);
    EXPECT_EQ(map.find("plain")->name, "plain");
    // A failed load records no file time, which is why the next load tries again even though the
    // file has not changed. Times are kept under the full file name, materials under the name
    // without its extension.
    EXPECT_EQ(map.fileTimes.count("broken.mat"), 0u);
}

} // namespace

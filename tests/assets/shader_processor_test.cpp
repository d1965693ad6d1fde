// The include preprocessor on a fixture tree: copying, nested and relative includes, the textual
// directive test, and every fatal path including include cycles.
#include "asset_test_support.h"
#include "assets/shader_processor.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The output starts with text in it, so every exact comparison below also checks that preprocess
// replaces what the string held. Paths are relative to the data root, which the caller must have
// set up first.
std::string expand(const std::string& path) {
    ShaderProcessor shaderProcessor;
    std::string out = "left over";
    shaderProcessor.preprocess(out, path);
    return out;
}

class ShaderIncludes : public ::testing::Test {
protected:
    // As a member, the root is in place before the test body runs and until it ends, which expand
    // needs for its relative paths.
    assettest::DataRoot root{assettest::fixtureRoot()};
};

TEST_F(ShaderIncludes, PlainFileKeepsEveryLineWithCrLf) {
    EXPECT_EQ(expand("shaders/include/plain.glsl"), "float a;\r\n\r\nfloat b;\r\n");
}

// Included text lands where its directive stood and the outer file then goes on, so the "ends"
// lines come out in reverse order of the "begins" lines.
TEST_F(ShaderIncludes, NestedIncludesResolveAgainstTheIncludingFilesDirectory) {
    EXPECT_EQ(expand("shaders/include/fx/a.glsl"), "// a begins\r\n"
                                                   "// common begins\r\n"
                                                   "// deeper\r\n"
                                                   "// top\r\n"
                                                   "// common ends\r\n"
                                                   "// a ends\r\n");
}

// The first two expected lines name missing.glsl: had either been taken as a directive, opening
// that file would have ended the program.
TEST_F(ShaderIncludes, DirectiveTestIsTextual) {
    // A directive behind other text stays text; one inside a block comment or followed by more
    // letters is expanded.
    EXPECT_EQ(expand("shaders/include/textual.glsl"), "// #include \"missing.glsl\"\r\n"
                                                      "float x; #include \"missing.glsl\"\r\n"
                                                      "/*\r\n"
                                                      "// top\r\n"
                                                      "*/\r\n"
                                                      "// top\r\n");
}

TEST_F(ShaderIncludes, UnclosedQuoteTakesTheRestOfTheLine) {
    EXPECT_EQ(expand("shaders/include/unclosed.glsl"), "// top\r\n");
}

// There is no include-once rule; a repeated include is an ordinary second copy, and only a file
// that includes itself, directly or through others, is refused.
TEST_F(ShaderIncludes, FileIncludedTwiceIsExpandedTwice) {
    EXPECT_EQ(expand("shaders/include/twice.glsl"), "// top\r\n// top\r\n");
}

// expandFile keeps what the string already holds, in contrast to preprocess.
TEST_F(ShaderIncludes, ExpandFileAppends) {
    ShaderProcessor shaderProcessor;
    std::string out = "before\r\n";
    shaderProcessor.expandFile("shaders/include/top.glsl", out);
    EXPECT_EQ(out, "before\r\n// top\r\n");
}

TEST(ShaderIncludeLines, CarriageReturnsAndMissingFinalLineFeed) {
    assettest::TempDataRoot root;
    // Input that already ends in CR LF must not gain a second CR, and "last", which has no line
    // end, still gets one.
    assettest::writeText(root.path("shaders/crlf.glsl"), "one\r\n\r\ntwo\r\nlast");
    EXPECT_EQ(expand("shaders/crlf.glsl"), "one\r\n\r\ntwo\r\nlast\r\n");
}

TEST_F(ShaderIncludes, FatalErrorsNameFileAndLine) {
    struct Case {
        const char* path;
        const char* message;
    };
    // The messages are regular expressions, hence the escaped parentheses and dots. An unreadable
    // include names the including file and line; an unreadable starting file has no includer to
    // name.
    const Case cases[] = {
        {"shaders/include/angle.glsl",
         "Couldn't parse #include in shader 'shaders/include/angle.glsl' at line 3"},
        {"shaders/include/empty_name.glsl",
         "Couldn't parse #include in shader 'shaders/include/empty_name.glsl' at line 1"},
        {"shaders/include/missing_include.glsl",
         "Couldn't open shader file 'shaders/include/nothere.glsl' for reading \\(included from "
         "'shaders/include/missing_include.glsl' at line 2\\)\\."},
        {"shaders/include/dir_include.glsl",
         "Couldn't open shader file 'shaders/include/fx' for reading \\(included from "
         "'shaders/include/dir_include.glsl' at line 3\\)\\."},
        {"shaders/include/absent.glsl",
         "Couldn't open shader file 'shaders/include/absent.glsl' for reading\\."},
        {"plain.glsl", "Couldn't parse remove file name from shader path 'plain.glsl'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The expansion runs in a child process, so its exit with code 1 does not end the test
        // run, and the pattern is matched against the child's stderr.
        EXPECT_EXIT(expand(c.path), ::testing::ExitedWithCode(1), std::string("ERROR: ") + c.message);
    }
}

// The last link of the first chain is spelled with a parent-directory step and still counts as the
// same file. Cycles are thus found by resolved path, while the message shows the path as it was
// spelled.
TEST_F(ShaderIncludes, CycleIsFatalAndNamesTheChain) {
    EXPECT_FATAL(expand("shaders/include/cycle_a.glsl"),
                 "Shader #include cycle: shaders/include/cycle_a.glsl -> shaders/include/cycle_b.glsl -> "
                 "shaders/include/\\.\\./include/cycle_a.glsl");
    EXPECT_FATAL(expand("shaders/include/self.glsl"),
                 "Shader #include cycle: shaders/include/self.glsl -> shaders/include/self.glsl");
}

// Without include guards, files that include each other many times would expand without end in
// practice: the expansion stops at 256 files read or 16 MiB of text, naming where it stopped. A scan
// (the developer program's check before a rebuild) meets the same limits as a problem, not an exit.
TEST(ShaderIncludeLimits, ExpansionsPastTheLimitsAreFatalAndAScanReportsThem) {
    assettest::TempDataRoot root;
    std::string manyIncludes, manyLines, bigIncludes;
    for (int i = 0; i < 300; ++i) manyIncludes += "#include \"leaf.glsl\"\n";
    // With its CR LF a line expands to 202 bytes, so a chunk makes 4096 * 202 = 827392 bytes.
    // Twenty chunks come to 16547840, still below 16777216, and the twenty-first crosses it, long
    // before the file limit could matter.
    for (int i = 0; i < 4096; ++i) manyLines += std::string(200, 'x') + "\n";
    for (int i = 0; i < 40; ++i) bigIncludes += "#include \"chunk.glsl\"\n";
    assettest::writeText(root.path("shaders/leaf.glsl"), "");
    assettest::writeText(root.path("shaders/many.glsl"), manyIncludes);
    assettest::writeText(root.path("shaders/chunk.glsl"), manyLines);
    assettest::writeText(root.path("shaders/big.glsl"), bigIncludes);
    EXPECT_FATAL(
        expand("shaders/many.glsl"),
        "Shader 'shaders/many.glsl' includes more than 256 files \\(at 'shaders/many.glsl' line 256\\)");
    // The place named lies inside chunk.glsl, so the size is checked while a file is being added
    // and not just after it.
    EXPECT_FATAL(expand("shaders/big.glsl"), "Shader 'shaders/big.glsl' expands to more than 16777216 bytes "
                                             "\\(at 'shaders/chunk.glsl' line [0-9]+\\)");
    EXPECT_EQ(assets::scanShaderIncludes("shaders/many.glsl").problem,
              "shaders/many.glsl:256: includes more than 256 files");
    const std::string tooBig = assets::scanShaderIncludes("shaders/big.glsl").problem;
    EXPECT_TRUE(std::regex_match(
        tooBig, std::regex("shaders/chunk.glsl:[0-9]+: expands to more than 16777216 bytes")))
        << tooBig;
}

} // namespace

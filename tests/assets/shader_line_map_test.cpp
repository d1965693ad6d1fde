// Compiler logs rewritten through the include expansion: the origin of every expanded line (nested
// includes, a file included twice, parent-directory steps), a table of log lines in the formats the
// rewriter knows and some it must leave alone, and the real driver's log for a broken include.
#include "asset_test_support.h"
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "assets/shader_line_map.h"
#include "assets/shader_processor.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

namespace {

ShaderLineMap expandWithLines(const std::string& path) {
    assettest::DataRoot root(assettest::fixtureRoot());
    ShaderProcessor shaderProcessor;
    ShaderLineMap lines;
    std::string out;
    shaderProcessor.preprocess(out, path, &lines);
    EXPECT_EQ(assets::countLines(out), lines.lineCount()) << "one origin per expanded line";
    return lines;
}

std::string originOf(const ShaderLineMap& lines, int expandedLine) {
    ShaderSourceLine origin;
    if (!lines.find(expandedLine, origin)) return "none";
    return origin.file + ":" + std::to_string(origin.line);
}

TEST(ShaderLineOrigins, NestedIncludesNameTheirOwnFileAndLine) {
    ShaderLineMap lines = expandWithLines("shaders/include/fx/a.glsl");
    ASSERT_EQ(lines.lineCount(), 6);
    const char* expected[] = {
        "shaders/include/fx/a.glsl:1",          "shaders/include/fx/common.glsl:1",
        "shaders/include/fx/sub/deeper.glsl:1", "shaders/include/top.glsl:1", // spelled "fx/../top.glsl"
        "shaders/include/fx/common.glsl:4",     "shaders/include/fx/a.glsl:3",
    };
    for (int line = 1; line <= 6; ++line) EXPECT_EQ(originOf(lines, line), expected[line - 1]) << line;
    EXPECT_EQ(originOf(lines, 0), "none");
    EXPECT_EQ(originOf(lines, 7), "none");
}

TEST(ShaderLineOrigins, FileIncludedTwiceMapsBothCopiesToItsLines) {
    ShaderLineMap lines = expandWithLines("shaders/include/twice.glsl");
    ASSERT_EQ(lines.lineCount(), 2);
    EXPECT_EQ(originOf(lines, 1), "shaders/include/top.glsl:1");
    EXPECT_EQ(originOf(lines, 2), "shaders/include/top.glsl:1");
}

TEST(ShaderLineOrigins, PreprocessWithoutARecordStillExpands) {
    assettest::DataRoot root(assettest::fixtureRoot());
    ShaderProcessor shaderProcessor;
    std::string out;
    shaderProcessor.preprocess(out, "shaders/include/twice.glsl");
    EXPECT_EQ(out, "// top\r\n// top\r\n");
}

TEST(ShaderLogRewrite, KnownFormatsNameTheFileAndUnknownOnesPassThrough) {
    // a.glsl expands to: a:1, common:1, deeper:1, top:1, common:4, a:3; two prefix lines in front.
    ShaderLineMap lines = expandWithLines("shaders/include/fx/a.glsl");
    struct Case {
        const char* log;
        const char* rewritten;
    };
    const Case cases[] = {
        // Mesa, an error in a file included from an include.
        {"0:5(12): error: `x' undeclared", "shaders/include/fx/sub/deeper.glsl:1: error: `x' undeclared"},
        // Mesa, an error in the main file after its includes.
        {"0:8(3): warning: unused", "shaders/include/fx/a.glsl:3: warning: unused"},
        // The second copy of an include reached through a parent-directory step.
        {"0:6(1): error: y", "shaders/include/top.glsl:1: error: y"},
        {"ERROR: 0:7: 'z' : undeclared identifier",
         "ERROR: shaders/include/fx/common.glsl:4: 'z' : undeclared identifier"},
        {"WARNING: 0:3: extension", "WARNING: shaders/include/fx/a.glsl:1: extension"},
        {"0(4) : error C1008: undefined variable \"w\"",
         "shaders/include/fx/common.glsl:1: error C1008: undefined variable \"w\""},
        {"0(4): error C0000: syntax", "shaders/include/fx/common.glsl:1: error C0000: syntax"},
        // Left alone: no position, another source string, the prefix lines, past the end, odd forms.
        {"error: linking with uncompiled/unspecialized shader",
         "error: linking with uncompiled/unspecialized shader"},
        {"1:5(2): error: other string", "1:5(2): error: other string"},
        {"0:2(1): error: in the stage define", "0:2(1): error: in the stage define"},
        {"0:9(1): error: past the end", "0:9(1): error: past the end"},
        {"0:99999999999(1): error: huge", "0:99999999999(1): error: huge"},
        {"shaders/a.glsl:3: already rewritten", "shaders/a.glsl:3: already rewritten"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lines.rewriteLog(c.log, 2), c.rewritten) << c.log;
}

TEST(ShaderLogRewrite, EveryLineOfAMultiLineLogIsRewrittenAndLineEndsKept) {
    ShaderLineMap lines = expandWithLines("shaders/include/fx/a.glsl");
    EXPECT_EQ(lines.rewriteLog("0:3(1): error: a\nnote\r\n0:4(1): error: b\n", 2),
              "shaders/include/fx/a.glsl:1: error: a\nnote\r\nshaders/include/fx/common.glsl:1: error: b\n");
}

// The real driver's log, with the build's own prefix lines and the text's CR LF line ends.
class ShaderBuildLog : public ::testing::Test {
protected:
    void SetUp() override { testgl::window(); }
    void TearDown() override { assets::shaders.clear(); }

    static std::string buildLog(const std::string& file) {
        assettest::DataRoot root(assettest::fixtureRoot());
        ::testing::internal::CaptureStderr();
        assets::shaders.load(file);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(ShaderBuildLog, ErrorInAnIncludedFileNamesThatFileAndLine) {
    std::string log = buildLog("include/broken/main.glsl");
    EXPECT_NE(log.find("GLSL: FS: shaders/include/broken/noise.glsl:4: error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("0:"), std::string::npos) << log;
}

TEST_F(ShaderBuildLog, ErrorInTheMainFileAfterAnIncludeNamesTheMainFile) {
    std::string log = buildLog("include/broken/main_error.glsl");
    EXPECT_NE(log.find("GLSL: VS: shaders/include/broken/main_error.glsl:6: error:"), std::string::npos)
        << log;
}

} // namespace

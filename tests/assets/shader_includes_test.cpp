// Include walking without the fatal paths: the files a shader is made of, and every case the
// preprocessor would end the program on reported as "file:line: what" instead.
#include "asset_test_support.h"
#include "assets/shader_processor.h"

#include <gtest/gtest.h>

namespace {

// The scanned file comes first and each include follows where it is met, going into nested files
// before carrying on. Paths are listed in resolved form, without parent-directory steps. The file
// twice.glsl includes top.glsl two times, yet the list names it once, whereas expansion would copy
// it twice.
TEST(ShaderIncludeScan, ListsEveryFileOnceInTheOrderMet) {
    assettest::DataRoot root(assettest::fixtureRoot());
    ShaderIncludeScan scan = assets::scanShaderIncludes("shaders/include/fx/a.glsl");
    // An empty problem means that the walk reached the end.
    EXPECT_EQ(scan.problem, "");
    EXPECT_EQ(scan.files,
              (std::vector<std::string>{"shaders/include/fx/a.glsl", "shaders/include/fx/common.glsl",
                                        "shaders/include/fx/sub/deeper.glsl", "shaders/include/top.glsl"}));
    EXPECT_EQ(assets::scanShaderIncludes("shaders/include/twice.glsl").files,
              (std::vector<std::string>{"shaders/include/twice.glsl", "shaders/include/top.glsl"}));
}

TEST(ShaderIncludeScan, WhatThePreprocessorFindsFatalIsAProblemWithFileAndLine) {
    assettest::DataRoot root(assettest::fixtureRoot());
    struct Case {
        const char* path;
        const char* problem;
    };
    const Case cases[] = {
        {"shaders/include/angle.glsl",
         "shaders/include/angle.glsl:3: #include without a name in double quotes"},
        {"shaders/include/empty_name.glsl",
         "shaders/include/empty_name.glsl:1: #include without a name in double quotes"},
        {"shaders/include/missing_include.glsl",
         "shaders/include/missing_include.glsl:2: cannot open shaders/include/nothere.glsl"},
        {"shaders/include/dir_include.glsl",
         "shaders/include/dir_include.glsl:3: cannot open shaders/include/fx"},
        {"shaders/include/self.glsl",
         "shaders/include/self.glsl:1: #include cycle back to shaders/include/self.glsl"},
        {"shaders/include/cycle_a.glsl",
         "shaders/include/cycle_b.glsl:2: #include cycle back to shaders/include/cycle_a.glsl"},
        {"shaders/include/absent.glsl",
         "shaders/include/absent.glsl: cannot open shaders/include/absent.glsl"},
        {"noslash.glsl", "noslash.glsl: the path names no folder"},
    };
    // The scan returns its problem as a value, so all cases can run in this process without death
    // tests.
    for (const Case& c : cases) EXPECT_EQ(assets::scanShaderIncludes(c.path).problem, c.problem) << c.path;
    // The file that could not be opened is listed, so a watcher sees it appear.
    EXPECT_EQ(assets::scanShaderIncludes("shaders/include/missing_include.glsl").files.back(),
              "shaders/include/nothere.glsl");
}

} // namespace

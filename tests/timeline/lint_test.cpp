// Timeline lint: the parameter scanner on the shapes of C++ and shader code the demo uses (and on
// look-alikes it must ignore), the lint's three kinds of warning, and the committed timeline held
// against the real sources, which must be clean.
#include "tools/timeline/lint.h"
#include "tools/timeline/param_scan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

// Scans source text for parameter uses and compares them with the tracks a timeline defines, so
// that a misspelt name on either side turns up as a warning. The first tests give the scanner
// small snippets, then a scratch source tree, and the lint test gets a hand-written list of uses
// so that it does not depend on the scanner. The last test joins the two on the real sources and
// the committed timeline. Its paths are relative, so it has to run from the repository root.
static const char* kCommittedTimeline = "tools/timeline/mokvart.timeline";
// Everything that reads or writes parameters: the program's C++ folders and the shaders.
static const std::vector<std::string> kDemoSources = {"app",  "assets", "demo",        "render",
                                                      "sync", "tool",   "data/shaders"};

// "name" for a read, "name=" for a write, in scan order.
static std::vector<std::string> describe(const std::vector<timeline::ParamUse>& uses) {
    std::vector<std::string> out;
    // Folding the write flag into the name lets a case state names, order and access kind as one
    // list of strings.
    for (const timeline::ParamUse& use : uses) out.push_back(use.name + (use.write ? "=" : ""));
    return out;
}

static std::vector<std::string> scanCpp(const std::string& code) {
    // Two passes are needed. The first gathers the names declared as parameter maps, and the
    // second only counts accesses through those names, which is how a subscript on any other map
    // is ignored.
    std::set<std::string> mapNames;
    timeline::collectParamMapNames(code, mapNames);
    std::vector<timeline::ParamUse> uses;
    timeline::scanCppSource(code, "t.cpp", mapNames, uses);
    return describe(uses);
}

struct ScanCase {
    const char* what;
    const char* code;
    std::vector<std::string> expected;
};

TEST(ParamScan, CppAccessPatterns) {
    // A compound write uses the old value, so p["b"] += 2 yields both a read and a write, while ==
    // must not be mistaken for an assignment. try_emplace counts as a read, not a write. A name
    // held in a variable cannot be resolved and is skipped, except in a loop over literals that
    // passes the loop variable to a map, where each literal counts.
    const ScanCase cases[] = {
        {"subscript read on a parameter",
         "void f(ParamMap& params) { float s = params[\"spin\"]; }",
         {"spin"}},
        {"write, compound write, comparison",
         "void f(ParamMap& p) { p[\"a\"] = 1.0f; p[\"b\"] += 2; if (p[\"c\"] == 1.0f) {} }",
         {"a=", "b", "b=", "c"}},
        {"dereferenced qualified global declared extern",
         "namespace demo { extern ParamMap* frameParams; }\n"
         "float g() { return (*demo::frameParams)[\"tree_scale\"]; }",
         {"tree_scale"}},
        {"member through a pointer, emplace and at",
         "struct P { ParamMap params; }; void f(P* player) { player->params[\"x\"]; "
         "player->params.try_emplace(\"y\", 0.0f); player->params.at(\"z\"); }",
         {"x", "y", "z"}},
        {"a function returning the map",
         "ParamMap& current(); float f() { return current()[\"w\"]; }",
         {"w"}},
        {"seeding loop over literals",
         "void f(ParamMap& m) {\n for (const char* name : {\"effect\", \"camx\"}) m.try_emplace(name, "
         "0.0f);\n}",
         {"effect", "camx"}},
        {"other maps, comments, strings and computed names are not parameters",
         "std::map<std::string, int> registry; void f(ParamMap& params, const char* n) {\n"
         "  registry[\"lut\"] = 1; // params[\"commented\"]\n"
         "  /* params[\"blocked\"] */ const char* s = \"params[\\\"quoted\\\"]\";\n"
         "  params[n]; setUniform(\"p_time\", 1.0f); }",
         {}},
        {"a loop over literals that does not touch a map",
         "void f(ParamMap& m) { for (const char* name : {\"a\", \"b\"}) puts(name); }",
         {}},
        {"raw strings hold no code",
         "void f(ParamMap& m) { auto s = R\"x(m[\"no\"])x\"; m[\"yes\"]; }",
         {"yes"}},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(scanCpp(c.code), c.expected) << c.what;
}

TEST(ParamScan, ShaderUniformsWithThePrefixAreReads) {
    // Only a plain float whose name starts with p_ counts. A precision word such as highp may
    // stand before the type, and each name in a comma list counts separately. The second case
    // breaks one condition at a time: the prefix, the type, an array, a comment, and a float that
    // is not a uniform.
    const ScanCase cases[] = {
        {"single and listed",
         "uniform float p_jpeg;\nuniform highp float p_a, p_b;",
         {"p_jpeg", "p_a", "p_b"}},
        {"other names, types, arrays and comments are not",
         "uniform float exposure;\nuniform vec2 p_vec;\nuniform float p_arr[4];\n// uniform float p_old;\n"
         "/* uniform float p_gone; */ uniform sampler2D p_tex; float p_local;",
         {}},
    };
    for (const ScanCase& c : cases) {
        std::vector<timeline::ParamUse> uses;
        timeline::scanShaderSource(c.code, "s.glsl", uses);
        EXPECT_EQ(describe(uses), c.expected) << c.what;
    }
}

TEST(ParamScan, MapDeclaredInAHeaderCountsInEveryFileAndLinesArePrecise) {
    fs::path dir = fs::temp_directory_path() / ("mok_param_scan_" + std::to_string(getpid()));
    fs::create_directories(dir / "shaders");
    // The map is declared only here and used only in scene.cpp, which comes first in name order.
    // The names therefore have to be gathered from all files before any file is scanned for uses.
    std::ofstream(dir / "state.h") << "extern ParamMap* frame;\n";
    std::ofstream(dir / "scene.cpp") << "#include \"state.h\"\n\nfloat f() { return (*frame)[\"spin\"]; }\n";
    std::ofstream(dir / "shaders" / "a.glsl") << "\nuniform float p_glow;\n";
    // Holds text that would match both scanners, to show that files with other extensions are not
    // read.
    std::ofstream(dir / "notes.txt") << "uniform float p_ignored; (*frame)[\"ignored\"]\n";
    std::vector<timeline::ParamUse> uses;
    std::string error;
    ASSERT_TRUE(timeline::scanSources({dir.string()}, uses, error)) << error;
    // Asserted before indexing. Exactly two uses also proves that the declaration in the header is
    // not itself counted and that the text file was skipped.
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].name, "spin");
    EXPECT_EQ(uses[0].file, (dir / "scene.cpp").string());
    EXPECT_EQ(uses[0].line, 3);
    EXPECT_EQ(uses[1].name, "p_glow");
    EXPECT_EQ(uses[1].line, 2);
    // A source folder that does not exist must be an error naming the path. If it were skipped, a
    // renamed folder would quietly drop out of the lint.
    EXPECT_FALSE(timeline::scanSources({(dir / "missing").string()}, uses, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    fs::remove_all(dir);
}

TEST(TimelineLint, WarnsAboutUnkeyedReadsUnreadTracksAndComputedTracks) {
    timeline::Timeline parsed;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        timeline::parseTimeline("track spin\n0 1\ntrack spinn\n0 1\ntrack p_beat\n0 1\ntrack glow\n0 1\n",
                                "show.timeline", parsed, errors));
    // Each entry tries one rule. spin and glow are both keyed and read, so they are silent. camx
    // is read twice but gets one warning, naming the first use in the list. p_time has no track,
    // yet is not reported because the player computes it. nebula_size is only written, so no key
    // is expected for it.
    const std::vector<timeline::ParamUse> uses = {
        {"spin", "scene.cpp", 4, false},        {"camx", "scene.cpp", 9, false},
        {"camx", "other.cpp", 1, false},        {"p_time", "post.glsl", 3, false},
        {"nebula_size", "nebula.cpp", 2, true}, {"glow", "shader.glsl", 7, false},
    };
    EXPECT_EQ(timeline::lintTimeline(parsed, "show.timeline", uses),
              (std::vector<std::string>{
                  "show.timeline:5: track 'p_beat' has no effect: the player computes 'p_beat' every frame",
                  "show.timeline:3: track 'spinn' names no parameter that the code or the shaders read",
                  "parameter 'camx' is read at scene.cpp:9 but the timeline never keys it (it stays 0)",
              }));
}

TEST(CommittedTimeline, LintIsCleanAgainstTheRealSources) {
    std::ifstream in(kCommittedTimeline, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    timeline::Timeline parsed;
    std::vector<std::string> errors;
    ASSERT_TRUE(timeline::parseTimeline(text, kCommittedTimeline, parsed, errors));
    std::vector<timeline::ParamUse> uses;
    std::string error;
    ASSERT_TRUE(timeline::scanSources(kDemoSources, uses, error)) << error;
    // A scanner that found nothing would make any timeline look clean.
    std::set<std::string> read;
    for (const timeline::ParamUse& use : uses) read.insert(use.name);
    // These names must exist in the real sources, so renaming one of them there means changing it
    // here as well.
    for (const char* known : {"effect", "camx", "overlay", "num_branch", "p_jpeg", "p_neb_structs"})
        EXPECT_TRUE(read.count(known)) << known;
    // Comparing with an empty list, rather than asking whether the result is empty, makes a
    // failure print the warnings themselves.
    EXPECT_EQ(timeline::lintTimeline(parsed, kCommittedTimeline, uses), std::vector<std::string>{});
}

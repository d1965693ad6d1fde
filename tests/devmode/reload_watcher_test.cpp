// Live reload on a scratch data folder in a real context, with the watcher's clock scripted: a change
// to an included file rebuilds exactly the shaders made of it, a broken shader keeps its program and
// names the file and line of its error until it is fixed, a broken include is refused instead of
// ending the program, a failing material keeps the last good one, a texture reloads unless it cannot
// be decoded, tracks and the timeline reload, and nothing is reloaded when nothing changed.
#include "assets/asset_map.h"
#include "assets/asset_test_support.h"
#include "assets/material.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "support/gl_window.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "tool/reload_watcher.h"

#include <gtest/gtest.h>

namespace {

// The vertex stage calls helperScale() without defining it, so a file built from this text must
// put a definition in front, either by an include or inline. That is how the tests choose which
// shaders depend on the helper file.
const char* const kStages = "#ifdef VERTEX\n"
                            "layout(location = 0) in vec4 position;\n"
                            "void main() { gl_Position = position * helperScale(); }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "out vec4 color;\n"
                            "void main() { color = vec4(1.0); }\n"
                            "#endif\n";

// A quarter second: longer than the poll interval and exact in binary, so the looks never drift.
constexpr double kLookSeconds = 0.25;
static_assert(kLookSeconds >= ReloadWatcher::kPollSeconds, "every scripted look must be a real one");

// GoogleTest builds a new fixture for each test, so the scratch folder, the player, the save
// counter and the scripted clock all start afresh. Each test makes its watcher as a local, after
// SetUp has loaded the assets, and the watcher is gone before the player it refers to.
class Reload : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::window();
        write("shaders/include/helper.glsl", "// helper\nfloat helperScale() {\n    return 1.0;\n}\n");
        write("shaders/main.glsl", std::string("#include \"include/helper.glsl\"\n") + kStages);
        // This shader carries its own helperScale(), so it serves as the control: a change to the
        // helper file must leave its program id alone.
        write("shaders/other.glsl", std::string("float helperScale() { return 2.0; }\n") + kStages);
        write("materials/plain.mat", "shader main\nuniforms:\nfloat k 1.0\n");
        assets::shaders.load("main.glsl");
        assets::shaders.load("other.glsl");
        ASSERT_TRUE(assets::materials.load("plain.mat"));
    }
    // The asset maps are globals that outlive the fixture. Entries or file times left here would
    // be carried into the next test, whose scratch files have the same names.
    void TearDown() override {
        assets::materials.clear();
        assets::materials.fileTimes.clear();
        assets::shaders.clear();
        assets::textures.clear();
        assets::textures.fileTimes.clear();
    }

    // Writes a file and moves its time on, as an editor's save does.
    void write(const std::string& file, const std::string& text) {
        assettest::writeText(root.path(file), text);
        // The counter gives successive saves different times even when they happen within one tick
        // of the file system's clock. Tests that write a file by other means must take their time
        // from the same counter.
        assettest::setModifiedTime(root.path(file), ++saves);
    }
    // Two looks, as a real save needs: the change is seen, then found settled.
    void settle(ReloadWatcher& watcher) {
        look(watcher);
        look(watcher);
    }
    void look(ReloadWatcher& watcher) { watcher.poll(now += kLookSeconds); }
    GLuint programOf(const char* name) { return assets::shaders.find(name)->program->id; }
    // Gives an empty string when the file has no problem recorded. Assets are looked up by their
    // path within the data folder, the timeline by the full path handed to the watcher.
    std::string problemOf(const ReloadWatcher& watcher, const std::string& file) {
        auto found = watcher.problems().find(file);
        return found == watcher.problems().end() ? std::string() : found->second;
    }

    assettest::TempDataRoot root;
    ReleasePlayer player{nullptr};
    int saves = 0;
    double now = 0.0;
};

TEST_F(Reload, IncludedFileChangeRebuildsTheShadersMadeOfItAndABreakKeepsTheLastProgram) {
    ReloadWatcher watcher(player, {});
    const GLuint other = programOf("other");
    GLuint main = programOf("main");
    settle(watcher);
    EXPECT_EQ(watcher.reloads(), 0) << "nothing changed";

    write("shaders/include/helper.glsl", "// helper\nfloat helperScale() {\n    return 0.5;\n}\n");
    look(watcher);
    EXPECT_EQ(programOf("main"), main) << "a save in progress is not read yet";
    // This poll does not advance the scripted clock. The looks so far were at 0.25, 0.5 and 0.75,
    // so it falls half an interval after 0.75, and the next look, at 1.0, is still a full interval
    // after that one.
    watcher.poll(now + ReloadWatcher::kPollSeconds / 2);
    EXPECT_EQ(programOf("main"), main) << "no look before the poll interval has passed";
    look(watcher);
    EXPECT_NE(programOf("main"), main);
    EXPECT_EQ(programOf("other"), other);
    EXPECT_EQ(watcher.reloads(), 1);
    main = programOf("main");

    write("shaders/include/helper.glsl", "// helper\nfloat helperScale() {\n    return undefinedScale;\n}\n");
    settle(watcher);
    EXPECT_EQ(programOf("main"), main);
    EXPECT_NE(problemOf(watcher, "shaders/main.glsl").find("GLSL: VS: shaders/include/helper.glsl:3: error"),
              std::string::npos)
        << problemOf(watcher, "shaders/main.glsl");

    write("shaders/main.glsl", std::string("#include \"include/missing.glsl\"\n") + kStages);
    settle(watcher);
    EXPECT_EQ(programOf("main"), main);
    EXPECT_EQ(problemOf(watcher, "shaders/main.glsl"),
              "shaders/main.glsl:1: cannot open shaders/include/missing.glsl");

    // Just the missing include is created and main.glsl stays untouched, so the watcher has to
    // remember which file the failed build wanted and try the shader again when it appears.
    write("shaders/include/missing.glsl", "float helperScale() { return 3.0; }\n");
    settle(watcher);
    EXPECT_NE(programOf("main"), main);
    EXPECT_TRUE(watcher.problems().empty());
    EXPECT_EQ(programOf("other"), other);
    // The count is taken after the last repair; four further looks at unchanged files must not
    // raise it.
    const int reloads = watcher.reloads();
    settle(watcher);
    settle(watcher);
    EXPECT_EQ(watcher.reloads(), reloads);
}

TEST_F(Reload, NewShaderFileIsLoadedAndAFailingMaterialKeepsTheLastGoodOne) {
    ReloadWatcher watcher(player, {});
    write("shaders/added.glsl", std::string("float helperScale() { return 4.0; }\n") + kStages);
    settle(watcher);
    ASSERT_NE(assets::shaders.find("added"), nullptr);
    EXPECT_NE(assets::shaders.find("added")->program, nullptr);

    Material* good = assets::materials.find("plain");
    write("materials/plain.mat", "shader nothere\nuniforms:\nfloat k 2.0\n");
    settle(watcher);
    EXPECT_EQ(assets::materials.find("plain"), good);
    EXPECT_NE(problemOf(watcher, "materials/plain.mat").find("Invalid shader name 'nothere'"),
              std::string::npos)
        << problemOf(watcher, "materials/plain.mat");

    // This works because added.glsl was loaded earlier in the test. The old material pointer is
    // not used from here on, since a successful reload may replace the object.
    write("materials/plain.mat", "shader added\nuniforms:\nfloat k 2.0\n");
    settle(watcher);
    ASSERT_NE(assets::materials.find("plain"), nullptr);
    EXPECT_EQ(assets::materials.find("plain")->shaderName, "added");
    EXPECT_TRUE(watcher.problems().empty());
}

TEST_F(Reload, ChangedTextureReplacesItsTextureAndOneThatCannotBeDecodedIsRefused) {
    assettest::writeTga(root.path("textures/spot.tga"), 1, 1, {0xff0000ffu});
    ASSERT_TRUE(assets::textures.load("spot.tga"));
    ReloadWatcher watcher(player, {});
    Texture* first = assets::textures.find("spot");

    assettest::writeTga(root.path("textures/spot.tga"), 2, 1, {0x00ff00ffu, 0x0000ffffu});
    // writeTga goes around write(), so the time is moved by hand. SetUp made four saves, so this
    // one is number 5 and the broken image below gets 6.
    assettest::setModifiedTime(root.path("textures/spot.tga"), ++saves);
    settle(watcher);
    Texture* second = assets::textures.find("spot");
    EXPECT_NE(second, first);

    write("textures/spot.tga", "half a file");
    settle(watcher);
    // The same pointer shows that a refused image leaves the loaded texture in place.
    EXPECT_EQ(assets::textures.find("spot"), second);
    EXPECT_EQ(problemOf(watcher, "textures/spot.tga"), "the image cannot be decoded");
}

// Writes a track with a single key in 13 bytes: the count at offset 0, the row at 4, the value at
// 8, and a last byte at 12 that stays zero. Numbers are copied in the machine's own byte order.
void writeTrack(const std::string& path, int32_t row, float value) {
    std::string bytes(4 + 9, '\0');
    int32_t count = 1;
    memcpy(&bytes[0], &count, 4);
    memcpy(&bytes[4], &row, 4);
    memcpy(&bytes[8], &value, 4);
    assettest::writeText(path, bytes);
}

TEST_F(Reload, TracksReloadAndTheTimelineCompilesIntoThem) {
    // The track is opened before its file exists, and the same pointer is read after each reload,
    // so the test also requires reloads to update the track in place.
    Track* speed = sync_open_track(player.tracks, "speed");
    ReloadWatcher watcher(player, {root.path("show.timeline"), MOK_TIMELINE_COMPILER});
    writeTrack(root.path("sync/trak_speed.track"), 0, 3.0f);
    assettest::setModifiedTime(root.path("sync/trak_speed.track"), ++saves);
    settle(watcher);
    EXPECT_FLOAT_EQ(sync_track_value(speed, 0.0), 3.0f);

    write("show.timeline", "track speed\n  0:0  7  step\ntrack fresh\n  0:0  1  step\n");
    settle(watcher);
    // The streamed text is evaluated just when the check fails, so begin() is not dereferenced on
    // an empty map.
    EXPECT_TRUE(watcher.problems().empty()) << watcher.problems().begin()->second;
    EXPECT_FLOAT_EQ(sync_track_value(speed, 0.0), 7.0f);
    EXPECT_EQ(player.params.count("fresh"), 1u) << "a new track becomes a parameter";

    write("show.timeline", "track speed\n  0:0  seven  step\n");
    settle(watcher);
    EXPECT_FALSE(problemOf(watcher, root.path("show.timeline")).empty());
    EXPECT_FLOAT_EQ(sync_track_value(speed, 0.0), 7.0f) << "a failed compile writes nothing";
}

} // namespace

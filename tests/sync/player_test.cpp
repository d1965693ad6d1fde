// The demo player on a real song (dummy audio driver): the track files registered at start, tracks
// opened for names read since the last update, "p_time" and "p_beat" from the frame time the song
// clock samples, and the scene selection rule.
#include "app/logger.h"
#include "platform/clock.h"
#include "platform/song.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "sync/scene.h"
#include "sync/song_clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// One key per file: value `value` from row 0 on.
static void writeConstantTrack(const fs::path& path, float value) {
    std::ofstream out(path, std::ios::binary);
    int32_t count = 1, row = 0;
    int8_t type = 0;
    out.write(reinterpret_cast<const char*>(&count), 4);
    out.write(reinterpret_cast<const char*>(&row), 4);
    out.write(reinterpret_cast<const char*>(&value), 4);
    out.write(reinterpret_cast<const char*>(&type), 1);
}

// A frame time at `row` as a clock would give it.
static FrameTime atRow(double row) {
    return frameTimeAt(row / (128.0 / 60.0 * 8), 128.0, 8);
}

// Runs in a scratch working directory whose data/sync/ holds the test's tracks; the song comes from
// the fixtures.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        savedCwd = fs::current_path();
        scratch = fs::temp_directory_path() / ("mok_player_" + std::to_string(getpid()));
        fs::create_directories(scratch / "data/sync");
        fs::current_path(scratch);
        savedRoot = fsys::dataRoot;
        fsys::dataRoot = MOK_FIXTURES_DIR "/song/";
        clockFrequency = platform::readPerformanceFrequency();
        clockStart = platform::readPerformanceCounter();
        initAudio();
        song = new Song("short.mp3", 128.0);
        player = new ReleasePlayer(song);
    }
    void TearDown() override {
        delete player;
        delete song;
        platform::closeAudio();
        fsys::dataRoot = savedRoot;
        fs::current_path(savedCwd);
        fs::remove_all(scratch);
    }
    fs::path savedCwd, scratch;
    std::string savedRoot;
    Song* song = nullptr;
    DemoPlayer* player = nullptr;
};

TEST_F(Player, PublishesItselfAndItsMapAndStartsEmpty) {
    EXPECT_EQ(DemoPlayer::current, player);
    EXPECT_EQ(params, &player->params);
    EXPECT_TRUE(player->params.empty());
    EXPECT_STREQ(player->tracks->base, "data/sync/trak");
}

TEST_F(Player, AParameterReadOnceGetsItsTrackOnTheNextUpdate) {
    writeConstantTrack(scratch / "data/sync/trak_probe.track", 0.75f);
    EXPECT_EQ(player->params["probe"], 0.0f);
    EXPECT_EQ(sync_find_track(player->tracks, "probe"), -1);

    CaptureStderr();
    player->update(atRow(3.5), player->params);
    EXPECT_EQ(GetCapturedStderr(), "") << "missing track files are silent";
    EXPECT_GE(sync_find_track(player->tracks, "probe"), 0);
    EXPECT_EQ(player->params["probe"], 0.75f);
    EXPECT_EQ(sync_find_track(player->tracks, "p_time"), -1) << "the clock names enter after the loop";

    player->params["never_keyed"] = 5.0f; // a scene's write holds only until the next update
    player->update(atRow(4.0), player->params);
    EXPECT_EQ(player->params["never_keyed"], 0.0f);
    EXPECT_GE(sync_find_track(player->tracks, "p_time"), 0);
}

TEST_F(Player, TimeRunsWhileTheSongStandsStillAndClockTracksAreOverwritten) {
    writeConstantTrack(scratch / "data/sync/trak_p_time.track", 99.0f);
    writeConstantTrack(scratch / "data/sync/trak_p_beat.track", 99.0f);
    SongClock clock(*song);
    player->update(clock.sample(), player->params);
    float before = player->params["p_time"];
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    player->update(clock.sample(), player->params);
    float after = player->params["p_time"];
    EXPECT_GE(after - before, 0.05f);
    EXPECT_LT(after, 99.0f);
    EXPECT_EQ(player->params["p_beat"], 0.0f) << "the song has not started";
}

TEST_F(Player, BeatIs128Over60TimesTheSongTime) {
    player->play();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (song->position() < song->length() - double(0.01f)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the song has played out: time stands
    FrameTime frame = SongClock(*song).sample();
    player->update(frame, player->params);
    EXPECT_EQ(frame.seconds, song->position());
    EXPECT_EQ(player->params["p_beat"], float(128.0 / 60.0 * song->position()));
    EXPECT_NEAR(player->params["p_beat"], 2.1333333 * song->length(), 1e-4);
    EXPECT_EQ(frame.row, frame.beat * 8) << "row and beat come from one sample";
}

// The row, "p_beat" and "p_time" all come from the frame time handed in; nothing is read from the
// song a second time (its position here stays 0 while the frame says bar 8).
TEST_F(Player, RowBeatAndTimeComeFromTheOneFrameTime) {
    writeConstantTrack(scratch / "data/sync/trak_probe.track", 0.75f);
    player->params["probe"];
    FrameTime frame = frameTimeAt(15.0, 128.0, 8);
    frame.pTime = 14.0f;
    player->update(frame, player->params);
    EXPECT_EQ(frame.row, 256.0);
    EXPECT_EQ(player->params["p_beat"], 32.0f);
    EXPECT_EQ(player->params["p_time"], 14.0f);
    EXPECT_EQ(song->position(), 0.0);
}

// Every "trak_<name>.track" beside the track base becomes a parameter holding its row-0 value before
// the first update, so a scene reading it first never sees 0.0 on its first frame. Other files,
// folders and names with no file are left alone.
TEST_F(Player, RegistersEveryTrackFileAtStart) {
    writeConstantTrack(scratch / "data/sync/trak_height.track", 2.5f);
    writeConstantTrack(scratch / "data/sync/trak_num_branch.track", 7.0f);
    writeConstantTrack(scratch / "data/sync/trak_.track", 1.0f);
    writeConstantTrack(scratch / "data/sync/other_x.track", 1.0f);
    writeConstantTrack(scratch / "data/sync/trak_y.trackx", 1.0f);
    fs::create_directories(scratch / "data/sync/trak_folder.track");
    delete player;
    player = new ReleasePlayer(song);

    ParamMap expected{{"height", 2.5f}, {"num_branch", 7.0f}};
    EXPECT_EQ(player->params, expected);
    EXPECT_GE(sync_find_track(player->tracks, "height"), 0);
    EXPECT_EQ(player->tracks->num_tracks, 2);

    player->update(atRow(100.0), player->params);
    EXPECT_EQ(player->params["num_branch"], 7.0f);
    EXPECT_EQ(player->params["unknown"], 0.0f);
    player->update(atRow(101.0), player->params);
    EXPECT_EQ(player->params["unknown"], 0.0f) << "a name with no file stays 0.0";
}

// Start-up seeding adds the four names every run reads first, and leaves a value the player already
// took from a track file: overwriting it would show the wrong camera on the first frame.
TEST_F(Player, StartupSeedingAddsTheFourNamesAndKeepsRegisteredValues) {
    writeConstantTrack(scratch / "data/sync/trak_camz.track", 14.0f);
    delete player;
    player = new ReleasePlayer(song);

    seedStartupParameters(player->params);
    ParamMap expected{{"effect", 0.0f}, {"camx", 0.0f}, {"camy", 0.0f}, {"camz", 14.0f}};
    EXPECT_EQ(player->params, expected);
}

TEST_F(Player, PlaybackRefusedIsAWarningWithTheHandle) {
    platform::StreamHandle real = song->stream;
    song->stream = 4242;
    CaptureStderr();
    player->play();
    EXPECT_NE(GetCapturedStderr().find("WARNING: Couldn't play channel in stream 4242"), std::string::npos);
    song->stream = real;
}

TEST(SceneSelection, EffectTruncatesTowardZeroAndClampsIntoTheTable) {
    struct Case {
        float effect;
        size_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{0.0f, 0}, Case{2.9f, 2}, Case{-0.5f, 0}, Case{-3.0f, 0}, Case{8.0f, 8}, Case{8.99f, 8},
          Case{100.0f, 8}, Case{nan, 0}, Case{3e9f, 0}, Case{-3e9f, 0}, Case{2147483520.0f, 8}})
        EXPECT_EQ(selectSceneIndex(c.effect, 9), c.expected) << "effect " << c.effect;
    EXPECT_EQ(selectSceneIndex(5.0f, 1), 0u);
}

// The show's own tracks: at the first row of every scene the demo's first frame there already holds
// every track's value, even for parameters no code has read yet (a tower that reads its height for
// the first time must not get 0.0 for one frame).
TEST(PlayerOnTheShow, EachSceneStartsWithEveryTrackValueOnItsFirstRow) {
    ReleasePlayer player(nullptr);
    const ParamMap registered = player.params;
    ASSERT_GT(registered.size(), 20u) << "run from the repository root: data/sync/ holds the show";
    ASSERT_TRUE(registered.count("effect") && registered.count("num_branch"));

    Track* effect = sync_open_track(player.tracks, "effect");
    std::vector<int> firstRows;
    size_t shown = size_t(-1);
    for (int k = 0; k < effect->num_keys; ++k) {
        size_t scene = selectSceneIndex(effect->keys[k].value, 9);
        if (scene != shown) firstRows.push_back(effect->keys[k].row);
        shown = scene;
    }
    ASSERT_GE(firstRows.size(), 9u);
    for (int row : firstRows) {
        const FrameTime frame = atRow(row);
        player.update(frame, player.params);
        for (const auto& [name, value] : registered) {
            if (name == "p_time" || name == "p_beat") continue;
            EXPECT_EQ(player.params.at(name),
                      sync_track_value(sync_open_track(player.tracks, name.c_str()), frame.row))
                << name << " at row " << row;
        }
    }
}

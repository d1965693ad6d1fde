// Timeline compiler against the demo's track reader: text in, track files out, values read back at
// rows; errors that name the file and line; and the committed data/sync/ matching the committed timeline.
#include "app/logger.h"
#include "sync/data.h"
#include "sync/track.h"
#include "tools/timeline/timeline.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

// Feeds timeline text to the parser, writes the parsed tracks out as files and reads them back
// through the demo's own sync calls, so that parser, file format and reader are checked against
// one another. The round-trip tests share a fixture whose scratch directory and track set last for
// one test. The error tests stop at the parser and look at the first message only. The last test
// encodes the committed timeline in memory and compares it with the committed files, writing
// nothing. Both paths here are relative, so that test needs the repository root as its working
// directory.
static const char* kCommittedTimeline = "tools/timeline/mokvart.timeline";
static const char* kCommittedTracks = "data/sync";

// Binary mode keeps the bytes exactly as they are on disk. A file that cannot be opened gives an
// empty string rather than an error, so a missing track file shows up as a mismatch in the
// comparison.
static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TimelineRoundTrip : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's files.
    // Only the path is made here: compile() leaves creating the directory to writeTracks, and a
    // test that plants files beforehand has to create it itself.
    void SetUp() override { dir = fs::temp_directory_path() / ("mok_timeline_" + std::to_string(getpid())); }
    void TearDown() override {
        if (set) {
            // sync_free_tracks empties the set but leaves the struct and its base string to the
            // caller. The base must be freed before the set, because it is reached through it.
            sync_free_tracks(set);
            free(set->base);
            free(set);
        }
        fs::remove_all(dir);
    }
    // Compiles `text` into the scratch directory and opens the result as the demo would.
    TrackSet* compile(const std::string& text) {
        // The checks below are EXPECT and not ASSERT because a fatal assertion can only be used in
        // a function returning void. After a failed parse the helper therefore reports the errors
        // and carries on.
        timeline::Timeline parsed;
        std::vector<std::string> errors, removed;
        std::string error;
        EXPECT_TRUE(timeline::parseTimeline(text, "test.timeline", parsed, errors))
            << ::testing::PrintToString(errors);
        EXPECT_TRUE(timeline::writeTracks(parsed, dir.string(), removed, error)) << error;
        // No track is loaded yet. Each file is read when a test first opens its track by name,
        // from this base plus "_", the name and ".track".
        set = sync_create_tracks((dir / "trak").c_str());
        return set;
    }
    fs::path dir;
    // Stays null in a test that never calls compile(), which is why TearDown checks it. It holds a
    // single set, so call compile() once per test.
    TrackSet* set = nullptr;
};

// A bar is 4 beats of 8 rows, so bar:beat:row is (bar * 4 + beat) * 8 + row. For example 1:3:4 is
// (4 + 3) * 8 + 4 = 60, and 2:0:7 is 71.
TEST_F(TimelineRoundTrip, KeysAtRowsAndBarBeatPositionsEvaluateThroughTheReader) {
    TrackSet* tracks = compile(R"(# a comment line
track speed
  0        1   linear   # row 0
  10       3
track fade
  1:0      0   smooth   # bar 1 = row 32
  1:2      1   ramp     # beat 2 of bar 1 = row 48
  1:3:4    5            # row 60, step by default
track neg
  -8       -1.5 step
  2:0:7    2.5e1
)");
    struct Case {
        const char* track;
        double row;
        float expected;
    };
    // The key on the left shapes each segment. Row 36 is a quarter of the way from 32 to 48, and
    // smooth gives 3 * 0.0625 - 2 * 0.015625 = 0.15625. Row 52 is a third of the way from 48 to
    // 60, and ramp squares that: 1 + 4 * 1/9. Rows outside the keys hold the nearest key's value.
    for (const Case& c : {Case{"speed", 5.0, 2.0f}, Case{"speed", 5.5, 2.1f}, Case{"speed", -3, 1.0f},
                          Case{"speed", 1000, 3.0f}, Case{"fade", 36.0, 0.15625f},
                          Case{"fade", 52.0, 1.0f + 4.0f / 9.0f}, Case{"fade", 60.0, 5.0f},
                          Case{"fade", 31.0, 0.0f}, Case{"neg", 0.0, -1.5f}, Case{"neg", 71.0, 25.0f}})
        EXPECT_FLOAT_EQ(sync_track_value(sync_open_track(tracks, c.track), c.row), c.expected)
            << c.track << " at " << c.row;
    // Returns the track already loaded in the loop above. It belongs to the set, so it is not
    // freed here. The key count is asserted before any key is indexed.
    Track* fade = sync_open_track(tracks, "fade");
    ASSERT_EQ(fade->num_keys, 3);
    EXPECT_EQ(fade->keys[1].row, 48);
    EXPECT_EQ(fade->keys[1].type, KEY_RAMP);
    EXPECT_EQ(fade->keys[2].type, KEY_STEP);
}

// The period 0:1 is 8 rows, so the keys at 64 and 68 come back at 72 and 76, 80 and 84, 88 and 92.
// With the keys at 0 and 128 that makes 2 + 4 * 2 = 10. The block lists 2:0:4 before 2:0, yet the
// rows must come out ascending, since the track reader rejects any other order.
TEST_F(TimelineRoundTrip, RepeatBlocksShiftByTheirPeriodAndKeysMaySitInAnyOrder) {
    TrackSet* tracks = compile(R"(
track pulse
  0:0 0
  repeat 4 every 0:1
    2:0:4  0     step
    2:0    1     linear
  end
  4:0 0
)");
    Track* pulse = sync_open_track(tracks, "pulse");
    ASSERT_EQ(pulse->num_keys, 10);
    std::vector<int> rows;
    for (int i = 0; i < pulse->num_keys; ++i) rows.push_back(pulse->keys[i].row);
    EXPECT_EQ(rows, (std::vector<int>{0, 64, 68, 72, 76, 80, 84, 88, 92, 128}));
    // Row 82 is halfway along the linear fall from 1 at row 80 to 0 at row 84. Row 94 lies after
    // the last repeated key, whose step holds 0 until row 128.
    EXPECT_FLOAT_EQ(sync_track_value(pulse, 82.0), 0.5f);
    EXPECT_FLOAT_EQ(sync_track_value(pulse, 94.0), 0.0f);
}

// Scenes and cards by name land on their index in the demo's lists; numbers still work, and a name
// is only a value on the two tracks that pick from a list.
TEST_F(TimelineRoundTrip, SceneAndCardNamesCompileToTheirIndices) {
    TrackSet* tracks = compile(R"(
track effect
  0   tree
  8   final
  16  3
track overlay
  0   none
  8   greets
  16  title
)");
    struct Case {
        const char* track;
        double row;
        float expected;
    };
    // "none" maps to -1, one below the first card, so index 0 stays free for a real card.
    for (const Case& c : {Case{"effect", 0, 0.0f}, Case{"effect", 8, 8.0f}, Case{"effect", 16, 3.0f},
                          Case{"overlay", 0, -1.0f}, Case{"overlay", 8, 10.0f}, Case{"overlay", 16, 1.0f}})
        EXPECT_FLOAT_EQ(sync_track_value(sync_open_track(tracks, c.track), c.row), c.expected)
            << c.track << " at " << c.row;
}

// Only files that look like tracks and are not in the timeline may go. A leftover one would still
// be found by the player, which registers every track file beside its base. Removed files are
// reported by bare file name, without the directory.
TEST_F(TimelineRoundTrip, StaleTrackFilesAreRemovedAndOthersKept) {
    fs::create_directories(dir);
    std::ofstream(dir / "trak_gone.track") << "x";
    std::ofstream(dir / "notes.txt") << "kept";
    timeline::Timeline parsed;
    std::vector<std::string> errors, removed;
    std::string error;
    ASSERT_TRUE(timeline::parseTimeline("track kept\n0 1\n", "t", parsed, errors));
    ASSERT_TRUE(timeline::writeTracks(parsed, dir.string(), removed, error)) << error;
    EXPECT_EQ(removed, (std::vector<std::string>{"trak_gone.track"}));
    EXPECT_TRUE(fs::exists(dir / "trak_kept.track"));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir / "trak_gone.track"));
}

TEST(TimelineErrors, EachProblemNamesTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Blank lines count towards the line number, as the second case shows. An unclosed repeat is
    // reported at its own line, not at the end of the text. 0 and 0:0 are the same row, so they
    // clash although they are spelled differently. The last case is 99999999 * 32 = 3199999968
    // rows, more than a signed 32-bit row can hold.
    const Case cases[] = {
        {"0 1\n", "show.timeline:1: key before any 'track'"},
        {"track a\n\n0 1 lin\n", "show.timeline:3: unknown interpolation 'lin'"},
        {"track a\n1:4 1\n", "show.timeline:2: beat 4 in '1:4' is past the bar's last beat (3)"},
        {"track a\n1:0:8 1\n", "show.timeline:2: row 8 in '1:0:8' is past the beat's last row (7)"},
        {"track a\nx 1\n", "show.timeline:2: 'x' is not a row or a bar:beat[:row] position"},
        {"track a\n1: 1\n", "show.timeline:2: '1:' is not a bar:beat[:row] position"},
        {"track a\n0 abc\n", "show.timeline:2: value 'abc' is not a finite number"},
        {"track a\n0 nan\n", "show.timeline:2: value 'nan' is not a finite number"},
        {"track a\n0 tree\n", "show.timeline:2: value 'tree' is not a finite number"},
        {"track effect\n0 none\n", "show.timeline:2: value 'none' is not a number or a scene name (tree, "},
        {"track overlay\n0 tre\n",
         "show.timeline:2: value 'tre' is not a number or a card name (none, morvik, "},
        {"track a\n0 1 step extra\n", "show.timeline:2: expected 'POSITION VALUE"},
        {"track a\n0 1\n0:0 2\n", "show.timeline:3: row 0 of track 'a' is keyed twice (also on line 2)"},
        {"track a\ntrack a\n", "show.timeline:2: track 'a' is already defined on line 1"},
        {"track a/b\n", "show.timeline:1: track name 'a/b' may only hold"},
        {"track a\nrepeat 2 every 0:1\n0 1\n", "show.timeline:2: repeat block has no 'end'"},
        {"track a\nend\n", "show.timeline:2: 'end' without 'repeat'"},
        {"track a\nrepeat 0 every 8\n", "show.timeline:2: repeat count '0' is not a whole number from 1"},
        {"track a\nrepeat 2 every 0\n", "show.timeline:2: repeat duration '0' must be at least one row"},
        {"track a\n99999999:0 1\n", "show.timeline:2: position '99999999:0' is outside the row range"},
    };
    for (const Case& c : cases) {
        timeline::Timeline parsed;
        std::vector<std::string> errors;
        EXPECT_FALSE(timeline::parseTimeline(c.text, "show.timeline", parsed, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        // rfind with position 0 can only match at the start, so this is a prefix test. It lets the
        // cases leave out the tail of long messages, such as the full list of scene names.
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << "got: " << errors[0];
    }
    // One character over the longest name allowed, so the limit itself is tested whatever its
    // value.
    std::string name(timeline::kMaxTrackNameChars + 1, 'n');
    timeline::Timeline parsed;
    std::vector<std::string> errors;
    EXPECT_FALSE(timeline::parseTimeline("track " + name + "\n", "t", parsed, errors));
}

// data/sync/ must be exactly what the committed timeline compiles to: rerun tools/make-timeline.sh.
TEST(CommittedTimeline, DataSyncIsUpToDate) {
    timeline::Timeline parsed;
    std::vector<std::string> errors;
    ASSERT_TRUE(timeline::parseTimeline(readFile(kCommittedTimeline), kCommittedTimeline, parsed, errors))
        << ::testing::PrintToString(errors);
    std::set<std::string> expected;
    for (const timeline::TrackDef& track : parsed.tracks) {
        std::string name = timeline::trackFileName(track.name);
        expected.insert(name);
        EXPECT_EQ(readFile(fs::path(kCommittedTracks) / name), timeline::encodeTrack(track)) << name;
    }
    // Collecting the files on disk catches the opposite error to the loop above: a track file that
    // no longer has a track in the timeline.
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(kCommittedTracks)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".track") present.insert(name);
    }
    EXPECT_EQ(present, expected);
    // Two empty sets would also compare equal, so two tracks the show depends on are asked for by
    // name.
    EXPECT_TRUE(expected.count("trak_effect.track"));
    EXPECT_TRUE(expected.count("trak_overlay.track"));
}

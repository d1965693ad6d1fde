// Sync tracks: key search, evaluation at fractional rows for every key type, the track file reader
// (valid, missing and each kind of malformed file) and the track set's load-on-first-request.
#include "app/logger.h"
#include "sync/data.h"
#include "sync/track.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Checks the track code from the inside out: key search and evaluation on tracks built in memory,
// then the file reader on bytes written by hand, then the set that opens files by name. The
// in-memory tracks borrow the storage of a vector, so that vector must outlive the track and keep
// its size, and nothing frees those keys. Keys that come from the file reader are heap memory
// instead and are released with free or through the set. Several tests capture stderr around a
// call, because whether a case warns or stays silent is part of what they check.
static Track makeTrack(std::vector<TrackKey>& keys) {
    return Track{const_cast<char*>("test"), keys.empty() ? nullptr : keys.data(), int32_t(keys.size())};
}

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine. For example 0x0102 becomes 02 01 00 00.
static void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// Little-endian track file bytes; `count` may lie about the number of keys that follow.
static std::string trackBytes(int32_t count, const std::vector<TrackKey>& keys) {
    // The layout is a 4-byte count followed by 9 bytes per key: row, value and a one-byte type.
    // Two keys take 4 + 2 * 9 = 22 bytes and three take 31, the sizes the malformed cases count
    // on.
    std::string out;
    put32(out, uint32_t(count));
    for (const TrackKey& k : keys) {
        put32(out, uint32_t(k.row));
        uint32_t bits;
        // Copies the float's bit pattern. A cast to uint32_t would convert the number and lose the
        // fraction.
        memcpy(&bits, &k.value, 4);
        put32(out, bits);
        out += char(int8_t(k.type));
    }
    return out;
}

// A miss is returned as -(insertion index) - 1. Row 5 would go in at index 2, between 4 and 6,
// which gives -3. The extra 1 keeps a miss before the first key, -1, apart from a hit at index 0.
TEST(TrackKeySearch, FindsKeysAndEncodesInsertionPoints) {
    std::vector<TrackKey> keys{{2, 0, 0}, {4, 0, 0}, {6, 0, 0}};
    Track t = makeTrack(keys);
    struct Case {
        int row, expected;
    };
    for (const Case& c :
         {Case{4, 1}, Case{5, -3}, Case{0, -1}, Case{7, -4}, Case{2, 0}, Case{6, 2}, Case{3, -2}})
        EXPECT_EQ(sync_key_search(&t, c.row), c.expected) << "row " << c.row;
    std::vector<TrackKey> none;
    Track empty = makeTrack(none);
    // With no keys the insertion index is 0, so the answer is the same -1 as for a row before the
    // first key.
    EXPECT_EQ(sync_key_search(&empty, 3), -1);
}

TEST(TrackValue, LinearKeysHoldOutsideAndInterpolateTheFractionalRow) {
    std::vector<TrackKey> keys{{0, 1.0f, KEY_LINEAR}, {10, 3.0f, KEY_LINEAR}};
    Track t = makeTrack(keys);
    struct Case {
        double row;
        float expected;
    };
    // Row 5.5 is 0.55 of the way, so 1 + 2 * 0.55 = 2.1. Row -0.5 checks the rounding below zero:
    // if it were treated as part of the first segment it would give 1 + 2 * -0.05 = 0.9 instead of
    // holding 1.
    for (const Case& c : {Case{5.0, 2.0f}, Case{5.5, 2.1f}, Case{-3.0, 1.0f}, Case{-0.5, 1.0f},
                          Case{0.0, 1.0f}, Case{10.0, 3.0f}, Case{1000.0, 3.0f}, Case{9.99, 2.998f}})
        EXPECT_FLOAT_EQ(sync_track_value(&t, c.row), c.expected) << "row " << c.row;
}

TEST(TrackValue, EachKeyTypeWeighsTheSegment) {
    struct Case {
        int32_t type;
        double row;
        float expected;
    };
    // Keys 0 at row 0 and 1 at row 8: the value is the weight. A quarter is row 2, half is row 4.
    for (const Case& c :
         {Case{KEY_STEP, 0.0, 0.0f}, Case{KEY_STEP, 7.99, 0.0f}, Case{KEY_STEP, 8.0, 1.0f},
          Case{KEY_SMOOTH, 2.0, 0.15625f}, Case{KEY_SMOOTH, 4.0, 0.5f}, Case{KEY_RAMP, 2.0, 0.0625f},
          Case{KEY_RAMP, 4.0, 0.25f}, Case{KEY_LINEAR, 2.0, 0.25f}}) {
        // The type under test sits on the first key, because a segment is shaped by the key it
        // starts from. The second key's type has no effect here, as no key follows it. At a
        // quarter, smooth gives 3/16 - 2/64 = 0.15625 and ramp gives 1/16.
        std::vector<TrackKey> keys{{0, 0.0f, c.type}, {8, 1.0f, KEY_LINEAR}};
        Track t = makeTrack(keys);
        EXPECT_FLOAT_EQ(sync_track_value(&t, c.row), c.expected) << "type " << c.type << " row " << c.row;
    }
}

TEST(TrackValue, StepHoldsTheFirstValueUpToTheNextKey) {
    std::vector<TrackKey> keys{{0, 1.0f, KEY_STEP}, {10, 3.0f, KEY_LINEAR}};
    Track t = makeTrack(keys);
    // 0.25 is exact in binary, so the loop visits exactly 40 rows and ends at 9.75. The comparison
    // can be exact too, since a held value goes through no interpolation.
    for (double row = 0.0; row < 10.0; row += 0.25) EXPECT_EQ(sync_track_value(&t, row), 1.0f) << row;
    EXPECT_EQ(sync_track_value(&t, 10.0), 3.0f);
}

TEST(TrackValue, OneKeyEverywhereAndNoKeysIsZero) {
    // A ramp is used on purpose: with no next key there is no segment to divide by, so the type
    // must be ignored and the value held on both sides.
    std::vector<TrackKey> keys{{5, 7.5f, KEY_RAMP}};
    Track one = makeTrack(keys);
    for (double row : {-100.0, 0.0, 5.0, 5.5, 1e6}) EXPECT_EQ(sync_track_value(&one, row), 7.5f);
    std::vector<TrackKey> none;
    Track empty = makeTrack(none);
    EXPECT_EQ(sync_track_value(&empty, 3.0), 0.0f);
}

class TrackFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mok_tracks_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller hands the path to the reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
};

TEST_F(TrackFiles, ReadsKeysLittleEndianWithSignedTypes) {
    // Negative rows are valid as long as the rows ascend. The values are compared exactly because
    // the file carries the float's own bits.
    std::string path = write("good.track", trackBytes(3, {{-4, -1.5f, 3}, {0, 2.0f, 1}, {100000, 1e9f, 0}}));
    Track t{const_cast<char*>("good"), nullptr, 0};
    CaptureStderr();
    EXPECT_EQ(sync_read_track_file(&t, path.c_str()), TRACK_FILE_LOADED);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_EQ(t.num_keys, 3);
    EXPECT_EQ(t.keys[0].row, -4);
    EXPECT_EQ(t.keys[0].value, -1.5f);
    EXPECT_EQ(t.keys[0].type, KEY_RAMP);
    EXPECT_EQ(t.keys[2].row, 100000);
    EXPECT_EQ(t.keys[2].value, 1e9f);
    // The reader allocated the keys and no set owns this track, so the test frees them.
    free(t.keys);
}

// Both cases leave no keys and no warning, so only the return value tells them apart: a file that
// is not there is unreadable, while a file with a count of 0 is a valid, loaded track.
TEST_F(TrackFiles, MissingFileAndZeroKeysGiveAnEmptyTrackSilently) {
    std::string zero = write("zero.track", trackBytes(0, {}));
    Track t{const_cast<char*>("x"), nullptr, 0};
    CaptureStderr();
    EXPECT_EQ(sync_read_track_file(&t, (dir / "missing.track").c_str()), TRACK_FILE_UNREADABLE);
    EXPECT_EQ(sync_read_track_file(&t, zero.c_str()), TRACK_FILE_LOADED);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(t.num_keys, 0);
    EXPECT_EQ(sync_track_value(&t, 12.0), 0.0f);
}

TEST_F(TrackFiles, MalformedFilesAreRejectedWithAWarningNamingTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::vector<TrackKey> two{{0, 1.0f, 1}, {8, 2.0f, 1}};
    // "stub" passes its length because a plain literal would end at the zero byte. "huge" would
    // need 4 + 9 * 2147483647 = 19327352827 bytes, more than 32 bits can hold, so the size has to
    // be worked out in a wider type. "cut" is a single byte short. "repeated" shows that rows must
    // strictly ascend.
    const Case cases[] = {
        {"empty", "", "too short for a key count"},
        {"stub", std::string("\x01\x00", 2), "too short for a key count"},
        {"negative", trackBytes(-1, two), "negative key count -1"},
        {"huge", trackBytes(0x7fffffff, two), "2147483647 keys need"},
        {"short", trackBytes(3, two), "3 keys need 31 bytes but the file has 22"},
        {"cut", trackBytes(2, two).substr(0, 21), "2 keys need 22 bytes but the file has 21"},
        {"type4", trackBytes(2, {{0, 1.0f, 1}, {8, 2.0f, 4}}), "key 1 has type 4, not 0 to 3"},
        {"typeneg", trackBytes(2, {{0, 1.0f, -1}, {8, 2.0f, 1}}), "key 0 has type -1, not 0 to 3"},
        {"descending", trackBytes(2, {{8, 1.0f, 1}, {0, 2.0f, 1}}),
         "key 1 at row 0 does not come after row 8"},
        {"repeated", trackBytes(2, {{8, 1.0f, 1}, {8, 2.0f, 1}}), "key 1 at row 8 does not come after row 8"},
    };
    for (const Case& c : cases) {
        std::string path = write(std::string(c.name) + ".track", c.bytes);
        std::vector<TrackKey> old{{0, 5.0f, 0}};
        // The track starts with one old key, to prove that a rejected file also clears what was
        // there before. The key comes from malloc because a track's keys are released with free; a
        // vector's storage would not do here.
        Track t{const_cast<char*>("x"), static_cast<TrackKey*>(malloc(sizeof(TrackKey))), 1};
        t.keys[0] = old[0];
        CaptureStderr();
        EXPECT_EQ(sync_read_track_file(&t, path.c_str()), TRACK_FILE_REJECTED) << c.name;
        std::string log = GetCapturedStderr();
        EXPECT_NE(log.find("WARNING: Rejected track file " + path + ": "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(t.num_keys, 0) << c.name;
        EXPECT_EQ(t.keys, nullptr) << c.name;
    }
}

// A directory or a pipe where a track file should be is rejected without being read or waited on.
TEST_F(TrackFiles, WhatIsNotARegularFileIsRejectedWithAWarning) {
    fs::create_directories(dir / "folder.track");
    // Opening a pipe for reading normally blocks until something opens it for writing, and here
    // nothing does. A reader that simply opened the path would hang the test rather than fail it.
    ASSERT_EQ(mkfifo((dir / "pipe.track").c_str(), 0600), 0);
    for (const char* name : {"folder.track", "pipe.track"}) {
        std::string path = (dir / name).string();
        Track t{const_cast<char*>("x"), nullptr, 0};
        CaptureStderr();
        EXPECT_EQ(sync_read_track_file(&t, path.c_str()), TRACK_FILE_REJECTED) << name;
        EXPECT_EQ(GetCapturedStderr(), "WARNING: Rejected track file " + path +
                                           ": not a regular file of at most 1073741824 bytes\n");
        EXPECT_EQ(t.num_keys, 0);
    }
}

TEST_F(TrackFiles, SetOpensEachTrackFileOnceOnFirstRequest) {
    std::string base = (dir / "trak").string();
    write("trak_speed.track", trackBytes(1, {{0, 4.0f, 0}}));
    TrackSet* set = sync_create_tracks(base.c_str());
    // Finding only looks among the tracks already in the set. It returns -1 although the file
    // exists, and loads nothing.
    EXPECT_EQ(sync_find_track(set, "speed"), -1);

    Track* speed = sync_open_track(set, "speed");
    EXPECT_STREQ(speed->name, "speed");
    EXPECT_EQ(sync_track_value(speed, 3.0), 4.0f);
    // A name with no file still takes a slot and gets an empty track, so later requests find it at
    // index 1. Indices follow the order in which tracks were added, and names are case-sensitive.
    Track* missing = sync_open_track(set, "missing");
    EXPECT_EQ(missing->num_keys, 0);
    EXPECT_EQ(sync_find_track(set, "speed"), 0);
    EXPECT_EQ(sync_find_track(set, "missing"), 1);
    EXPECT_EQ(sync_find_track(set, "Speed"), -1);

    // The file now says 9, but the track must keep the 4 it loaded first. The earlier pointer must
    // also still be the set's track after another one was added.
    write("trak_speed.track", trackBytes(1, {{0, 9.0f, 0}}));
    EXPECT_EQ(sync_open_track(set, "speed"), speed) << "the same track, not reloaded";
    EXPECT_EQ(sync_track_value(speed, 3.0), 4.0f);
    EXPECT_EQ(sync_add_track(set, "third"), 2);

    sync_free_tracks(set);
    // The set can still be read after its tracks are freed, since sync_free_tracks releases only
    // the contents. The base and the struct are left to the caller.
    EXPECT_EQ(set->num_tracks, 0);
    free(set->base);
    free(set);
}

TEST_F(TrackFiles, NameTooLongForAFileNameGivesAnEmptyTrackWithAWarning) {
    TrackSet* set = sync_create_tracks("data/sync/trak");
    std::string longName(239, 'n'); // 14 + 1 + 239 + 6 = 260 characters: one too many for the buffer
    CaptureStderr();
    Track* t = sync_open_track(set, longName.c_str());
    EXPECT_NE(GetCapturedStderr().find("WARNING: Track name too long for a file name"), std::string::npos);
    EXPECT_EQ(t->num_keys, 0);
    CaptureStderr();
    // With 238 characters the path is 259 long and the terminating zero takes the last place in
    // the buffer. The file does not exist either, but a missing file is silent, so any output here
    // would come from the length check.
    sync_open_track(set, std::string(238, 'n').c_str());
    EXPECT_EQ(GetCapturedStderr(), "") << "259 characters still fit";
    sync_free_tracks(set);
    free(set->base);
    free(set);
}

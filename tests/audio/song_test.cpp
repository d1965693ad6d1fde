// Audio start-up and the song clock: start-up lines and fatal paths, latency in both units, and the
// position the main loop's end test relies on.
#include "app/logger.h"
#include "platform/song.h"
#include "platform/song_prefetch.h"
#include "support/fatal.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class SongClock : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        savedRoot = fsys::dataRoot;
        fsys::dataRoot = MOK_FIXTURES_DIR "/song/";
    }
    void TearDown() override {
        platform::closeAudio();
        fsys::dataRoot = savedRoot;
    }
    std::string savedRoot;
};

TEST_F(SongClock, StartUpPrintsVersionAndLatencyInMilliseconds) {
    CaptureStderr();
    initAudio();
    std::string log = GetCapturedStderr();
    char expected[128];
    snprintf(expected, sizeof expected, "Using audio: SDL driver dummy, mpg123 %s\nAudio latency: %u ms\n",
             platform::audioDecoderVersion(), platform::audioInfo().latencyMs);
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(std::regex_match(platform::audioDecoderVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}

TEST_F(SongClock, LatencyFieldIsTheStartUpFigureInSeconds) {
    initAudio();
    Song song("short.mp3", 128.0);
    EXPECT_GT(platform::audioInfo().latencyMs, 0u);
    EXPECT_DOUBLE_EQ(song.latency, platform::audioInfo().latencyMs / 1000.0);
    EXPECT_EQ(song.rowsPerBeat, 8);
    EXPECT_EQ(song.bpm, 128.0);
}

TEST_F(SongClock, PositionIsZeroBeforePlayAndReachesTheLengthAtTheEnd) {
    initAudio();
    CaptureStderr();
    Song song("short.mp3", 128.0);
    EXPECT_EQ(GetCapturedStderr(), "Loading song " MOK_FIXTURES_DIR "/song/short.mp3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(song.position(), 0.0);

    ASSERT_TRUE(platform::playStream(song.stream));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    double previous = 0.0;
    while (song.position() < song.length() - double(0.01f)) {
        double now = song.position();
        ASSERT_GE(now, previous) << "the clock never runs backwards";
        previous = now;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the song never reached its end";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Less than one byte of latency correction: within one byte's duration of the length.
    EXPECT_NEAR(song.position(), song.length(), 1.0 / platform::kAudioBytesPerSecond);
}

TEST_F(SongClock, UndecodableSongIsFatal) {
    EXPECT_FATAL(
        {
            initAudio();
            Song song("garbage.mp3", 128.0);
        },
        "Couldn't create stream");
}

// Made while the song still decodes ahead, the stream only checks the first frames; a file whose
// middle does not decode is then fatal as soon as the song's length is asked for, as a file that does
// not decode at all is at once.
TEST_F(SongClock, SongThatDoesNotDecodePastItsStartIsFatalWhenMeasured) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("mok_song_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ifstream in(fsys::dataRoot + "short.mp3", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<char> noise(16384);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    bytes.insert(bytes.begin() + long(bytes.size() / 2), noise.begin(), noise.end());
    std::ofstream(folder / "broken.mp3", std::ios::binary).write(bytes.data(), long(bytes.size()));
    fsys::dataRoot = folder.string() + "/";

    EXPECT_EXIT(
        {
            initAudio();
            platform::prefetchSongDecode(fsys::buildDataPath("broken.mp3"));
            Song song("broken.mp3", 128.0);
            fprintf(stderr, "stream made\n");
            song.length();
        },
        ::testing::ExitedWithCode(1), "stream made\n(.|\n)*ERROR: Couldn't create stream");
    fs::remove_all(folder);
}

// The decoder only ever sees a whole regular file: a directory named like the song is refused first.
TEST_F(SongClock, SongThatIsADirectoryIsFatalNamingIt) {
    std::string directory = fsys::dataRoot + "folder.mp3";
    mkdir(directory.c_str(), 0700);
    EXPECT_FATAL(
        {
            initAudio();
            Song song("folder.mp3", 128.0);
        },
        "Couldn't read file .*/folder.mp3: not a regular file");
    rmdir(directory.c_str());
}

TEST(AudioStartUp, NoOutputDeviceIsFatalWithTheErrorCode) {
    EXPECT_FATAL(
        {
            setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
            initAudio();
        },
        "Couldn't initialize audio. Error: 3");
}

TEST(AudioStartUp, OnlyVersion2Point4IsAccepted) {
    platform::checkAudioVersion(platform::audioVersion());
    platform::checkAudioVersion(0x0204ffff);
    EXPECT_FATAL(platform::checkAudioVersion(0x02030000),
                 "Wrong version of the audio layer loaded \\(0x203 != 0x204\\)");
    EXPECT_FATAL(platform::checkAudioVersion(0x02050000),
                 "Wrong version of the audio layer loaded \\(0x205 != 0x204\\)");
}

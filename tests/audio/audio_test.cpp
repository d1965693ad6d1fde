// Audio layer on SDL's dummy and disk drivers: stream length and position, byte/second conversion,
// latency, undecodable input, and the samples that actually reach the output.
#include "platform/audio.h"
#include "platform/audio_decode.h"
#include "platform/song_prefetch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the platform audio calls against real fixture bytes and judges them by handles, byte
// positions, error codes and written samples. The AudioLayer tests share a fixture that opens the
// device on entry and closes it on exit, so each starts without streams of its own. A stream goes
// from file bytes through makeStream to playStream, and the tests then poll its position, since
// playback advances on its own. The decoder and prefetch tests need no device and call their
// functions directly. The disk driver test joins both halves by comparing the output file with a
// separate decode of the same song.
static const std::string kSongFixtures = MOK_FIXTURES_DIR "/song/";

static std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Waits (at most `limit`) until the stream has played out.
static bool waitForEnd(platform::StreamHandle stream, std::chrono::seconds limit) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    auto deadline = std::chrono::steady_clock::now() + limit;
    // An unknown handle gives kInvalidStreamBytes for both calls, which would end the loop at once
    // with true, so callers check the handle first.
    while (platform::streamPosition(stream) < platform::streamLength(stream)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The fixture song with a stretch of noise longer than the decoder's search for the next frame put in
// its middle: the first frames decode, the whole file does not.
static std::vector<uint8_t> songBrokenInTheMiddle() {
    std::vector<uint8_t> bytes = readBytes(kSongFixtures + "short.mp3");
    std::vector<uint8_t> noise(16384);
    // A fixed formula gives the same noise on every run. Only bits 13 to 20 of the product are
    // kept: i = 0 gives 0, and i = 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
    bytes.insert(bytes.begin() + long(bytes.size() / 2), noise.begin(), noise.end());
    return bytes;
}

class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment. The variable must
        // be set before openAudio, because SDL looks at it when its audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // If this fails, gtest skips the test body but still calls TearDown, so closeAudio also
        // runs after a failed open.
        ASSERT_TRUE(platform::openAudio()) << "error " << platform::lastAudioError();
    }
    void TearDown() override { platform::closeAudio(); }

    // The file bytes are freed when this returns, so the tests rely on the stream not needing the
    // caller's buffer afterwards. An undecodable file comes back as handle 0, which each caller
    // checks for itself.
    platform::StreamHandle open(const std::string& name) {
        std::vector<uint8_t> bytes = readBytes(kSongFixtures + name);
        EXPECT_FALSE(bytes.empty()) << name;
        return platform::makeStream(bytes.data(), bytes.size());
    }
};

TEST_F(AudioLayer, PositionIsZeroUntilPlayThenReachesTheLengthAndStaysThere) {
    platform::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    uint64_t length = platform::streamLength(stream);
    EXPECT_GT(length, 0u);
    // One frame is 2 channels of 2 bytes, so a length that is not a multiple of 4 would end in the
    // middle of a frame.
    EXPECT_EQ(length % (platform::kAudioChannels * platform::kAudioBytesPerSample), 0u);

    // The device is already running here; a position that counted device time instead of consumed
    // song bytes would have moved by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(platform::streamPosition(stream), 0u);

    ASSERT_TRUE(platform::playStream(stream));
    ASSERT_TRUE(waitForEnd(stream, std::chrono::seconds(20)));
    // The device keeps asking for data after the song ends, and the position must not run past the
    // length while it does.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(platform::streamPosition(stream), length);
    EXPECT_TRUE(platform::playStream(stream)) << "playing again is allowed and changes nothing";
    EXPECT_EQ(platform::streamPosition(stream), length);
    EXPECT_TRUE(platform::destroyStream(stream));
}

TEST_F(AudioLayer, BytesToSecondsIs44100HzStereo16Bit) {
    platform::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    // 44100 frames of 2 channels and 2 bytes make 176400 bytes a second; the 4 bytes in the next
    // check are a single frame.
    EXPECT_DOUBLE_EQ(platform::streamBytesToSeconds(stream, 176400), 1.0);
    EXPECT_DOUBLE_EQ(platform::streamBytesToSeconds(stream, 4), 1.0 / 44100.0);
    EXPECT_DOUBLE_EQ(platform::streamBytesToSeconds(stream, 0), 0.0);
    // The tolerance accepts 2.5 to 3.5 seconds, which is 441000 to 617400 bytes.
    EXPECT_NEAR(platform::streamBytesToSeconds(stream, platform::streamLength(stream)), 3.0, 0.5)
        << "the fixture is about 3 s";
}

TEST_F(AudioLayer, LatencyIsOneDeviceBufferInMilliseconds) {
    platform::AudioInfo info = platform::audioInfo();
    EXPECT_EQ(info.frequency, 44100);
    // An empty buffer would make the expected latency 0 and let the comparison below pass without
    // proving anything.
    ASSERT_GT(info.bufferSamples, 0);
    // A buffer of 1024 samples, for example, lasts 1024 * 1000 / 44100 = 23.2 ms. A latency of 23
    // is then within the half millisecond allowed, and 22 is not.
    double bufferMs = info.bufferSamples * 1000.0 / info.frequency;
    EXPECT_NEAR(double(info.latencyMs), bufferMs, 0.5);
}

TEST_F(AudioLayer, UndecodableBytesAndUnknownHandlesFail) {
    EXPECT_EQ(open("garbage.mp3"), 0u);
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorFormat);
    std::vector<uint8_t> noise(20000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
    EXPECT_EQ(platform::makeStream(noise.data(), noise.size()), 0u);
    // A valid pointer with size 0 must be refused just like noise.
    EXPECT_EQ(platform::makeStream(noise.data(), 0), 0u);
    std::vector<int16_t> pcm;
    std::string error;
    EXPECT_FALSE(platform::decodeMp3(nullptr, 0, pcm, error)); // an empty file has no bytes at all
    EXPECT_FALSE(platform::decodeMp3(noise.data(), 1, pcm, error));

    // No stream is made successfully in this test, so the number stands for a handle nobody was
    // given.
    const platform::StreamHandle unknown = 777;
    EXPECT_FALSE(platform::playStream(unknown));
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorHandle);
    // An unknown handle has its own marker value, so it can't be mistaken for a stream that has
    // not started, whose position is 0.
    EXPECT_EQ(platform::streamPosition(unknown), platform::kInvalidStreamBytes);
    EXPECT_EQ(platform::streamLength(unknown), platform::kInvalidStreamBytes);
    EXPECT_FALSE(platform::destroyStream(unknown));
}

// While the song decodes ahead, a stream is made at once after a look at its first frames; it takes
// the samples when first measured or played, and fails then, for good, if the rest does not decode.
TEST_F(AudioLayer, StreamMadeWhileTheSongDecodesAheadChecksItsStartAtOnceAndTheRestWhenUsed) {
    const std::vector<uint8_t> song = readBytes(kSongFixtures + "short.mp3");
    std::vector<int16_t> expected;
    std::string error;
    ASSERT_TRUE(platform::decodeMp3(song.data(), song.size(), expected, error)) << error;
    const std::vector<uint8_t> broken = songBrokenInTheMiddle();
    std::vector<int16_t> pcm;
    // This and the probe below prove the premise: the whole file fails while its start passes.
    // Without both, the later failure would say nothing about when the rest is checked.
    ASSERT_FALSE(platform::decodeMp3(broken.data(), broken.size(), pcm, error));
    ASSERT_TRUE(platform::probeMp3(broken.data(), broken.size(), error)) << error;

    platform::prefetchSongDecode(kSongFixtures + "short.mp3");
    EXPECT_EQ(open("garbage.mp3"), 0u) << "no first frame: refused at once";
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorFormat);

    platform::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(platform::streamPosition(stream), 0u);
    // The decoded size counts single 16-bit values over both channels, so multiplying by the bytes
    // per sample gives the stream's byte length. This call is also what makes the stream take the
    // prefetched samples.
    EXPECT_EQ(platform::streamLength(stream), uint64_t(expected.size()) * platform::kAudioBytesPerSample);
    EXPECT_FALSE(platform::takePrefetchedSong(song.data(), song.size(), pcm)) << "its samples were taken";

    // A new prefetch is needed because the first one has been used up. It decodes the intact song,
    // whose samples can't serve the broken bytes, so the stream has to decode its own and fails
    // when measured.
    platform::prefetchSongDecode(kSongFixtures + "short.mp3");
    platform::StreamHandle brokenStream = platform::makeStream(broken.data(), broken.size());
    ASSERT_NE(brokenStream, 0u);
    EXPECT_EQ(platform::streamLength(brokenStream), platform::kInvalidStreamBytes);
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorFormat);
    EXPECT_FALSE(platform::playStream(brokenStream));
    EXPECT_FALSE(platform::setStreamPosition(brokenStream, 0));
    // The handle itself is still known after the failure: its position is 0, not
    // kInvalidStreamBytes, and it can still be destroyed.
    EXPECT_EQ(platform::streamPosition(brokenStream), 0u);
    EXPECT_TRUE(platform::destroyStream(brokenStream));
}

TEST_F(AudioLayer, PauseHoldsThePositionAndSetPositionMovesItToAWholeFrame) {
    platform::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    const uint64_t length = platform::streamLength(stream);

    // Positions are rounded down to a multiple of 4 bytes: 1001 / 4 is 250 whole frames, which
    // gives 1000.
    ASSERT_TRUE(platform::setStreamPosition(stream, 1001)); // not a whole stereo 16-bit frame
    EXPECT_EQ(platform::streamPosition(stream), 1000u);
    ASSERT_TRUE(platform::playStream(stream));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(platform::pauseStream(stream));
    // Read after the pause, so playback between the two calls can't upset the comparison. At
    // 176400 bytes a second, the 150 ms below would add about 26460 bytes if the stream were still
    // running.
    const uint64_t held = platform::streamPosition(stream);
    EXPECT_GT(held, 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(platform::streamPosition(stream), held);

    ASSERT_TRUE(platform::setStreamPosition(stream, 400)); // backwards, while paused
    EXPECT_EQ(platform::streamPosition(stream), 400u);
    // 4096 is a whole number of frames, so landing on the length comes from the upper bound and
    // not from rounding.
    ASSERT_TRUE(platform::setStreamPosition(stream, length + 4096));
    EXPECT_EQ(platform::streamPosition(stream), length);
    EXPECT_FALSE(platform::pauseStream(777));
    EXPECT_FALSE(platform::setStreamPosition(777, 0));
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorHandle);
}

TEST_F(AudioLayer, InitTwiceFailsAndStreamsNeedInit) {
    // SetUp has already opened the audio, so this is the second call in a row.
    EXPECT_FALSE(platform::openAudio());
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorAlready);
    platform::closeAudio();
    std::vector<uint8_t> bytes = readBytes(kSongFixtures + "short.mp3");
    EXPECT_EQ(platform::makeStream(bytes.data(), bytes.size()), 0u);
    EXPECT_EQ(platform::lastAudioError(), platform::kAudioErrorInit);
    // Opening works again after a close, and it leaves TearDown an open device to close.
    EXPECT_TRUE(platform::openAudio());
}

// lame writes the exact sample count into its header; gapless decoding must give back exactly that.
TEST(AudioDecode, LengthIsTheEncodedSampleCountExactly) {
    ASSERT_EQ(system("command -v lame >/dev/null 2>&1"), 0)
        << "lame is missing: scripts/install-deps.sh installs it";
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("mok_decode_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // An MPEG-1 Layer III frame holds 1152 samples per channel, and 45334 is not a multiple of
    // that (39 frames make 44928). A decoder that kept the encoder's padding would return too many
    // samples.
    const uint32_t frames = 44100 + 1234;
    std::vector<int16_t> samples(size_t(frames) * 2);
    // A sawtooth between -2000 and 1999, the same on both channels: i = 0 gives -2000, i = 108
    // gives 1996, and i = 109 wraps to -1967. The unsigned subtraction wraps below zero, and the
    // cast to int16_t brings back the negative value.
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = int16_t((i * 37) % 4000 - 2000);
    {
        // The inner block closes the stream, so all samples are on disk before lame reads the
        // file.
        std::ofstream raw(dir / "in.raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    }
    // Raw input has no header, so the rate, width, sign and byte order must be given here and
    // match what was written above.
    std::string command = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 192 '" +
                          (dir / "in.raw").string() + "' '" + (dir / "out.mp3").string() + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    std::vector<uint8_t> mp3 = readBytes((dir / "out.mp3").string());
    std::vector<int16_t> pcm;
    std::string error;
    EXPECT_TRUE(platform::decodeMp3(mp3.data(), mp3.size(), pcm, error)) << error;
    // Only the count is compared, since MP3 is lossy and the sample values do not survive exactly.
    EXPECT_EQ(pcm.size(), samples.size());
    fs::remove_all(dir);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // hadValue tells a variable that was unset from one that was set but empty.
        if (const char* old = getenv(name)) saved = old, hadValue = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { hadValue ? setenv(name, saved.c_str(), 1) : unsetenv(name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name;
    std::string saved;
    bool hadValue = false;
};

// The disk driver writes what the device consumed: silence until play, then the decoded song.
// The samples decoded ahead serve a stream only when they came from the very bytes the stream is
// made from, and only once; otherwise the caller decodes for itself.
TEST(SongPrefetch, SamplesDecodedAheadServeOnlyTheSameBytesOnce) {
    const std::vector<uint8_t> song = readBytes(kSongFixtures + "short.mp3");
    const std::vector<uint8_t> garbage = readBytes(kSongFixtures + "garbage.mp3");
    std::vector<int16_t> expected;
    std::string error;
    ASSERT_TRUE(platform::decodeMp3(song.data(), song.size(), expected, error)) << error;
    struct Case {
        std::string decodedAhead;
        // A reference, so the song and garbage vectors have to outlive the table.
        const std::vector<uint8_t>& madeFrom;
        bool taken;
    };
    const Case cases[] = {
        {"short.mp3", song, true},
        {"short.mp3", garbage, false},   // another file's bytes
        {"garbage.mp3", garbage, false}, // nothing decodable
        {"missing.mp3", song, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decodedAhead);
        // A missing or undecodable file is not fatal at this point; it just leaves nothing to
        // take.
        platform::prefetchSongDecode(kSongFixtures + c.decodedAhead);
        // The 7 is a marker: after a refusal it must still be there, which shows that the output
        // was left untouched.
        std::vector<int16_t> pcm = {7};
        EXPECT_EQ(platform::takePrefetchedSong(c.madeFrom.data(), c.madeFrom.size(), pcm), c.taken);
        EXPECT_EQ(pcm, c.taken ? expected : std::vector<int16_t>{7});
        EXPECT_FALSE(platform::takePrefetchedSong(c.madeFrom.data(), c.madeFrom.size(), pcm))
            << "handed over once";
    }
}

static void expectTheSongOnTheDiskDriver(bool decodedAhead) {
    fs::path out = fs::temp_directory_path() / ("mok_disk_" + std::to_string(getpid()) + ".raw");
    // Both variables must be in place before openAudio. They are put back when the function
    // returns, also when an assertion ends it early.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    ASSERT_TRUE(platform::openAudio());
    std::vector<uint8_t> mp3 = readBytes(kSongFixtures + "short.mp3");
    // Must come before makeStream, or the stream would not be made while a decode is ahead and
    // both runs would test the same path.
    if (decodedAhead) platform::prefetchSongDecode(kSongFixtures + "short.mp3");
    platform::StreamHandle stream = platform::makeStream(mp3.data(), mp3.size());
    ASSERT_NE(stream, 0u);
    // Lets the device write some silence first, which the check for a start above 0 depends on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::playStream(stream);
    ASSERT_TRUE(waitForEnd(stream, std::chrono::seconds(20)));
    // Gives the driver time to write out the buffers it has already filled with the end of the
    // song, and some silence after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Closing stops the device, so the file no longer grows while it is read below.
    platform::closeAudio();

    std::vector<int16_t> expected;
    std::string error;
    ASSERT_TRUE(platform::decodeMp3(mp3.data(), mp3.size(), expected, error)) << error;
    std::vector<uint8_t> written = readBytes(out.string());
    fs::remove(out);
    ASSERT_EQ(written.size() % 2, 0u);
    std::vector<int16_t> output(written.size() / 2);
    memcpy(output.data(), written.data(), written.size());

    // The two recordings are lined up by their first nonzero sample, because the decoded song may
    // itself begin with zeros. If sound starts at 9000 in the output and at 200 in the decode, the
    // song begins at 8800.
    size_t firstSound = 0;
    while (firstSound < output.size() && output[firstSound] == 0) ++firstSound;
    size_t firstExpected = 0;
    while (firstExpected < expected.size() && expected[firstExpected] == 0) ++firstExpected;
    // Keeps the unsigned subtraction below from wrapping round.
    ASSERT_GE(firstSound, firstExpected);
    size_t start = firstSound - firstExpected;
    EXPECT_GT(start, 0u) << "the device ran silent before play";
    // std::equal does not check the end of the output, so the whole song must fit behind the
    // start.
    ASSERT_GE(output.size(), start + expected.size());
    // Exact equality leaves no room for a gain, a resampling step, a gap or a repeated buffer.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin() + long(start)));
    EXPECT_TRUE(std::all_of(output.begin() + long(start + expected.size()), output.end(),
                            [](int16_t s) { return s == 0; }));
}

// Made at once from the bytes, or while the song decodes ahead (the samples then come from there).
TEST(AudioOutput, DiskDriverReceivesTheDecodedSongInOrder) {
    for (bool decodedAhead : {false, true}) {
        SCOPED_TRACE(decodedAhead ? "decoded ahead" : "decoded at once");
        // A failed assertion in the helper returns from the helper only, so the second way is
        // still tried after the first one fails.
        expectTheSongOnTheDiskDriver(decodedAhead);
    }
}

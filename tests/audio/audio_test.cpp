// Audio layer on SDL's dummy and disk drivers: stream length and position, byte/second conversion,
// latency, undecodable input, and the samples that actually reach the output.
#include "platform/audio.h"
#include "platform/audio_decode.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

static const std::string kSongFixtures = MOK_FIXTURES_DIR "/song/";

static std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Waits (at most `limit`) until the stream has played out.
static bool waitForEnd(audio::StreamHandle stream, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (audio::position(stream) < audio::length(stream)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(audio::init()) << "error " << audio::lastError();
    }
    void TearDown() override { audio::free(); }

    audio::StreamHandle open(const std::string& name) {
        std::vector<uint8_t> bytes = readBytes(kSongFixtures + name);
        EXPECT_FALSE(bytes.empty()) << name;
        return audio::createStream(bytes.data(), bytes.size());
    }
};

TEST_F(AudioLayer, PositionIsZeroUntilPlayThenReachesTheLengthAndStaysThere) {
    audio::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    uint64_t length = audio::length(stream);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length % (audio::kChannels * audio::kBytesPerSample), 0u);

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(audio::position(stream), 0u);

    ASSERT_TRUE(audio::play(stream));
    ASSERT_TRUE(waitForEnd(stream, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(audio::position(stream), length);
    EXPECT_TRUE(audio::play(stream)) << "playing again is allowed and changes nothing";
    EXPECT_EQ(audio::position(stream), length);
    EXPECT_TRUE(audio::freeStream(stream));
}

TEST_F(AudioLayer, BytesToSecondsIs44100HzStereo16Bit) {
    audio::StreamHandle stream = open("short.mp3");
    ASSERT_NE(stream, 0u);
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(stream, 176400), 1.0);
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(stream, 4), 1.0 / 44100.0);
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(stream, 0), 0.0);
    EXPECT_NEAR(audio::bytesToSeconds(stream, audio::length(stream)), 3.0, 0.5) << "the fixture is about 3 s";
}

TEST_F(AudioLayer, LatencyIsOneDeviceBufferInMilliseconds) {
    audio::Info info = audio::info();
    EXPECT_EQ(info.frequency, 44100);
    ASSERT_GT(info.bufferSamples, 0);
    double bufferMs = info.bufferSamples * 1000.0 / info.frequency;
    EXPECT_NEAR(double(info.latencyMs), bufferMs, 0.5);
}

TEST_F(AudioLayer, UndecodableBytesAndUnknownHandlesFail) {
    EXPECT_EQ(open("garbage.mp3"), 0u);
    EXPECT_EQ(audio::lastError(), audio::kErrorFormat);
    std::vector<uint8_t> noise(20000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
    EXPECT_EQ(audio::createStream(noise.data(), noise.size()), 0u);
    EXPECT_EQ(audio::createStream(noise.data(), 0), 0u);
    std::vector<int16_t> pcm;
    std::string error;
    EXPECT_FALSE(audio::decodeMp3(nullptr, 0, pcm, error)); // an empty file has no bytes at all
    EXPECT_FALSE(audio::decodeMp3(noise.data(), 1, pcm, error));

    const audio::StreamHandle unknown = 777;
    EXPECT_FALSE(audio::play(unknown));
    EXPECT_EQ(audio::lastError(), audio::kErrorHandle);
    EXPECT_EQ(audio::position(unknown), audio::kInvalidBytes);
    EXPECT_EQ(audio::length(unknown), audio::kInvalidBytes);
    EXPECT_FALSE(audio::freeStream(unknown));
}

TEST_F(AudioLayer, InitTwiceFailsAndStreamsNeedInit) {
    EXPECT_FALSE(audio::init());
    EXPECT_EQ(audio::lastError(), audio::kErrorAlready);
    audio::free();
    std::vector<uint8_t> bytes = readBytes(kSongFixtures + "short.mp3");
    EXPECT_EQ(audio::createStream(bytes.data(), bytes.size()), 0u);
    EXPECT_EQ(audio::lastError(), audio::kErrorInit);
    EXPECT_TRUE(audio::init());
}

// lame writes the exact sample count into its header; gapless decoding must give back exactly that.
TEST(AudioDecode, LengthIsTheEncodedSampleCountExactly) {
    ASSERT_EQ(system("command -v lame >/dev/null 2>&1"), 0) << "lame is missing: scripts/install-deps.sh installs it";
    fs::path dir = fs::temp_directory_path() / ("mok_decode_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const uint32_t frames = 44100 + 1234;
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = int16_t((i * 37) % 4000 - 2000);
    {
        std::ofstream raw(dir / "in.raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    }
    std::string command = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 192 '" +
                          (dir / "in.raw").string() + "' '" + (dir / "out.mp3").string() + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    std::vector<uint8_t> mp3 = readBytes((dir / "out.mp3").string());
    std::vector<int16_t> pcm;
    std::string error;
    EXPECT_TRUE(audio::decodeMp3(mp3.data(), mp3.size(), pcm, error)) << error;
    EXPECT_EQ(pcm.size(), samples.size());
    fs::remove_all(dir);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = getenv(name)) saved = old, hadValue = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { hadValue ? setenv(name, saved.c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    std::string saved;
    bool hadValue = false;
};

// The disk driver writes what the device consumed: silence until play, then the decoded song.
TEST(AudioOutput, DiskDriverReceivesTheDecodedSongInOrder) {
    fs::path out = fs::temp_directory_path() / ("mok_disk_" + std::to_string(getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    ASSERT_TRUE(audio::init());
    std::vector<uint8_t> mp3 = readBytes(kSongFixtures + "short.mp3");
    audio::StreamHandle stream = audio::createStream(mp3.data(), mp3.size());
    ASSERT_NE(stream, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio::play(stream);
    ASSERT_TRUE(waitForEnd(stream, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    audio::free();

    std::vector<int16_t> expected;
    std::string error;
    ASSERT_TRUE(audio::decodeMp3(mp3.data(), mp3.size(), expected, error)) << error;
    std::vector<uint8_t> written = readBytes(out.string());
    fs::remove(out);
    ASSERT_EQ(written.size() % 2, 0u);
    std::vector<int16_t> output(written.size() / 2);
    memcpy(output.data(), written.data(), written.size());

    size_t firstSound = 0;
    while (firstSound < output.size() && output[firstSound] == 0) ++firstSound;
    size_t firstExpected = 0;
    while (firstExpected < expected.size() && expected[firstExpected] == 0) ++firstExpected;
    ASSERT_GE(firstSound, firstExpected);
    size_t start = firstSound - firstExpected;
    EXPECT_GT(start, 0u) << "the device ran silent before play";
    ASSERT_GE(output.size(), start + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin() + long(start)));
    EXPECT_TRUE(std::all_of(output.begin() + long(start + expected.size()), output.end(),
                            [](int16_t s) { return s == 0; }));
}

// Golden frames: each moment of moments.txt rendered by mokvart-capture at 640x360 on the software
// renderer (thread count pinned) matches its committed reference within a small tolerance, and no
// render target holds a NaN or an infinity on the way (--check-finite). A failing moment leaves the
// actual picture and a difference image in the build folder and names them. References are made on
// purpose with tools/bless-golden.sh.
#include "platform/subprocess.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The largest of a pixel's three channel differences decides whether it matches, so (2, 2, 2)
// passes and (0, 0, 3) does not.
static constexpr int kMaxChannelDifference = 2;
// A 640x360 frame has 230400 pixels, so at most 230 of them may miss the channel limit.
static constexpr double kMinMatchingFraction = 0.999;
// Makes small differences visible in the difference image: a difference of 2 shows as 32, and from
// 16 on the channel is clamped to 255.
static constexpr int kDiffGain = 16;

// The name also becomes the test's name and the stem of the picture, log and reference files, so
// it must be unique and hold only what GoogleTest allows there: letters, digits and underscores.
struct Moment {
    std::string name;
    std::string time; // bar:beat or seconds, as mokvart-capture takes it
};

// Test names and messages show the moment, not its bytes.
static void PrintTo(const Moment& moment, std::ostream* out) {
    *out << moment.name << " at " << moment.time;
}

// A file that cannot be opened gives an empty list, not an error; the count check in GoldenMoments
// is what turns that into a failure.
static std::vector<Moment> loadMoments() {
    std::vector<Moment> moments;
    std::ifstream in(MOK_SOURCE_DIR "/tests/golden/moments.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Moment moment;
        // A line with fewer than two words is dropped silently, and words after the second are
        // ignored.
        if (words >> moment.name >> moment.time) moments.push_back(moment);
    }
    return moments;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

static bool loadPicture(const std::string& path, Picture& picture) {
    int channels = 0;
    // The last argument asks for RGB whatever the file holds, so both pictures have three bytes
    // per pixel and can be compared byte by byte.
    stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) return false;
    picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
    stbi_image_free(pixels);
    return true;
}

static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GoldenFrame : public ::testing::TestWithParam<Moment> {};

TEST_P(GoldenFrame, MatchesItsReferenceWithFiniteTargets) {
    const Moment& moment = GetParam();
    const fs::path out = MOK_GOLDEN_OUT;
    fs::create_directories(out);
    const std::string actualPath = (out / (moment.name + "_actual.png")).string();
    const std::string diffPath = (out / (moment.name + "_diff.png")).string();
    const std::string logPath = (out / (moment.name + ".log")).string();
    const std::string referencePath = MOK_SOURCE_DIR "/tests/golden/references/" + moment.name + ".png";
    // Results of an earlier run go first, so a picture found below can only come from this
    // capture.
    fs::remove(actualPath);
    fs::remove(diffPath);

    // The reference's conditions: no display (SDL's offscreen driver), two rasteriser threads.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The child inherits this process's environment, so these settings have to be in place before
    // `start`.
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::ChildProcess capture;
    std::string error;
    // `timeout` ends a hung capture after 120 seconds and kills it 5 seconds later if it is still
    // running.
    ASSERT_TRUE(capture.start({"timeout", "-k", "5", "120", MOK_CAPTURE_BIN, "--size", "640x360", "--frame",
                               moment.time, "--check-finite", "--png", actualPath},
                              false, error, logPath))
        << error;
    // The wait comes before any loading, because the child writes the picture. The log is read
    // only when this assertion fails.
    ASSERT_TRUE(capture.finish()) << "mokvart-capture failed at " << moment.time << ":\n"
                                  << readFile(logPath);

    Picture actual, reference;
    ASSERT_TRUE(loadPicture(actualPath, actual)) << actualPath;
    ASSERT_TRUE(loadPicture(referencePath, reference))
        << "no reference " << referencePath << " (tools/bless-golden.sh " << moment.name << ")";
    // The loop below indexes both pictures with the actual one's pixel count, so a different size
    // must stop the test here.
    ASSERT_EQ(actual.width, reference.width);
    ASSERT_EQ(actual.height, reference.height);

    size_t matching = 0, pixels = size_t(actual.width) * size_t(actual.height);
    int worst = 0;
    std::vector<uint8_t> diff(actual.rgb.size());
    // The difference image is filled for every pixel, within tolerance or not, since the verdict
    // is known only after the last one.
    for (size_t p = 0; p < pixels; ++p) {
        int pixelWorst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(actual.rgb[p * 3 + c]) - int(reference.rgb[p * 3 + c]));
            pixelWorst = std::max(pixelWorst, d);
            diff[p * 3 + c] = uint8_t(std::min(255, d * kDiffGain));
        }
        worst = std::max(worst, pixelWorst);
        if (pixelWorst <= kMaxChannelDifference) ++matching;
    }
    const double fraction = double(matching) / double(pixels);
    if (fraction >= kMinMatchingFraction) return;
    // The rows are packed without padding, hence a stride of three bytes per pixel.
    stbi_write_png(diffPath.c_str(), actual.width, actual.height, 3, diff.data(), actual.width * 3);
    ADD_FAILURE() << moment.name << " at " << moment.time << ": only " << fraction * 100.0
                  << " % of pixels within " << kMaxChannelDifference << " (worst difference " << worst
                  << ")\n  actual:     " << actualPath << "\n  difference: " << diffPath << " (x" << kDiffGain
                  << ")\n  reference:  " << referencePath
                  << "\n  an intended change is re-blessed with tools/bless-golden.sh " << moment.name;
}

INSTANTIATE_TEST_SUITE_P(Show, GoldenFrame, ::testing::ValuesIn(loadMoments()),
                         [](const ::testing::TestParamInfo<Moment>& info) { return info.param.name; });

TEST(GoldenMoments, NineScenesAndTwoCardsEachWithAReference) {
    const std::vector<Moment> moments = loadMoments();
    // Eleven is nine scenes plus two cards; adding a moment means changing this count and the
    // test's name.
    ASSERT_EQ(moments.size(), 11u);
    for (const Moment& moment : moments)
        EXPECT_TRUE(fs::exists(MOK_SOURCE_DIR "/tests/golden/references/" + moment.name + ".png"))
            << moment.name;
}

// The developer program's command line: every option in both spellings, the defaults, and a table of
// bad input that must be refused with a reason; the help text names every option and key.
#include "tool/dev_options.h"

#include <gtest/gtest.h>

namespace {

// Taking the list by value lets each test pass a braced list directly. The caller's options and
// error go through unchanged, so whatever they held before the call is still there when parsing
// starts.
bool parse(std::vector<std::string> args, DevOptions& options, std::string& error) {
    return tool::parseDevOptions(args, options, error);
}

TEST(DevOptions, DefaultsAreAWindowAt1280x720FromTheStartWithSound) {
    DevOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_FALSE(options.fullscreen || options.startAtGiven || options.loopGiven || options.mute ||
                 options.help);
    EXPECT_EQ(options.audioOffsetMs, 0.0);
}

TEST(DevOptions, EveryOptionInBothSpellings) {
    DevOptions options;
    std::string error;
    // The list mixes the two spellings on purpose. "40:2" means beat 2 of 4 in bar 40, hence 40.5,
    // and "-35.5" shows that a value may start with a dash.
    ASSERT_TRUE(parse({"--size", "640x360", "--fullscreen", "--at=40:2", "--loop", "8-16",
                       "--audio-offset=-35.5", "--mute"},
                      options, error))
        << error;
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 360);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.startAtGiven);
    EXPECT_DOUBLE_EQ(options.startBar, 40.5);
    EXPECT_TRUE(options.loopGiven);
    EXPECT_EQ(options.loopFromBar, 8);
    EXPECT_EQ(options.loopToBar, 16);
    EXPECT_DOUBLE_EQ(options.audioOffsetMs, -35.5);
    EXPECT_TRUE(options.mute);

    // A fresh object is needed because parsing writes just the fields that are named, so values
    // from the first call would otherwise remain.
    DevOptions again;
    ASSERT_TRUE(parse({"--at", "12", "--size=1920x1080", "--help"}, again, error)) << error;
    EXPECT_DOUBLE_EQ(again.startBar, 12.0);
    EXPECT_EQ(again.width, 1920);
    EXPECT_TRUE(again.help);
}

TEST(DevOptions, BadInputIsRefusedWithAReason) {
    // Several entries guard one particular check each: "-640x360" would pass strtol but fails the
    // leading digit test, "-8-16" splits at its first dash and leaves FROM empty, "nan" is read by
    // strtod but is not finite, and "99999" is a good number beyond the 10000 ms limit.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"extra"},
        {"--size"},
        {"--size", "640"},
        {"--size", "0x360"},
        {"--size", "x360"},
        {"--size", "64ox3"},
        {"--size", "-640x360"},
        {"--at", "4:4"},
        {"--at", "-1"},
        {"--at", "4:"},
        {"--at", "a"},
        {"--loop", "16-8"},
        {"--loop", "8-8"},
        {"--loop", "8"},
        {"--loop", "-8-16"},
        {"--audio-offset"},
        {"--audio-offset", "12ms"},
        {"--audio-offset", "nan"},
        {"--audio-offset", "99999"},
        {"--mute=yes"},
        {"--fullscreen=1"},
    };
    for (const auto& args : cases) {
        // Both objects are new for each case, so a message left by an earlier case cannot satisfy
        // the check for a reason.
        DevOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(DevOptions, HelpListsEveryOptionAndKey) {
    const std::string usage = tool::devUsage("mokvart-dev");
    // "L " keeps its trailing space, since a bare "L" would already be found in "Left / Right".
    for (const char* word :
         {"--size", "--fullscreen", "--at", "--loop", "--audio-offset", "--mute", "--help", "Space",
          "Left / Right", "Page Up / Page Down", "Shift", "Home", "1 ... 9", "L ", "F1", "Escape"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

} // namespace

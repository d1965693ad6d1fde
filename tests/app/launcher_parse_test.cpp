// Launcher text parsing and the launcher hook: the sizes the dialog hands to the window.
#include "app/launcher.h"
#include "app/launcher_dialog.h"
#include "app/launcher_parse.h"

#include <gtest/gtest.h>
#include <string>

// Table rows of text and expected outcome go through one checker that calls parseResolution, first
// for the dialog's own choices and then for typed texts. The hook tests set the global
// launcherCallback and call runLauncher, which gives defaults when it is null and otherwise what
// the callback returned, with the title filled in. Both hook tests set that shared pointer before
// the call, so neither depends on which ran first.
struct ParseCase {
    std::string text;
    bool usable;
    int32_t width;
    int32_t height;
};

static void expectParse(const ParseCase& c) {
    std::optional<Resolution> parsed = parseResolution(c.text);
    // A failed ASSERT returns from this helper alone, so the caller's loop goes on to the next row
    // and an empty result is never dereferenced below.
    ASSERT_EQ(parsed.has_value(), c.usable) << '"' << c.text << '"';
    if (!c.usable) return;
    EXPECT_EQ(parsed->width, c.width) << '"' << c.text << '"';
    EXPECT_EQ(parsed->height, c.height) << '"' << c.text << '"';
}

TEST(ParseResolution, DialogChoicesGiveTheirSizesAndCustomIsRefused) {
    const ParseCase cases[kResolutionChoiceCount] = {
        {kResolutionChoices[0], true, 1280, 720},
        {kResolutionChoices[1], true, 1920, 1080},
        {kResolutionChoices[2], true, 3840, 2160},
        {kResolutionChoices[3], false, 0, 0},
    };
    for (const ParseCase& c : cases) expectParse(c);
}

TEST(ParseResolution, TypedTexts) {
    // Blanks may stand before either number but not before the lower-case x, text after the second
    // number is ignored, and both sizes must lie in 1 to 16384.
    const ParseCase cases[] = {
        {"2560x1440", true, 2560, 1440},
        {" 800x600", true, 800, 600},
        {"800x 600", true, 800, 600},
        {"640x480garbage 1x1", true, 640, 480},
        {"16384x16384", true, 16384, 16384},
        {"1x1", true, 1, 1},
        {"1280x", false, 0, 0},
        {"1280", false, 0, 0},
        {"x720", false, 0, 0},
        {"1280 x720", false, 0, 0},
        {"1280X720", false, 0, 0},
        {"", false, 0, 0},
        {"0x0", false, 0, 0},
        {"1280x0", false, 0, 0},
        {"-1280x720", false, 0, 0},
        {"16385x1080", false, 0, 0},
        {"1920x99999999999999999999999", false, 0, 0},
        {"4294968576x720", false, 0, 0}, // 2^32 + 1280: would wrap to 1280 in 32 bits
    };
    for (const ParseCase& c : cases) expectParse(c);
}

// Sizes, fullscreen, vsync and run all differ from the defaults, so a default that replaced a
// choice would show.
static LaunchSettings viewerChoseSmallFullscreen() {
    LaunchSettings chosen;
    chosen.width = 640;
    chosen.height = 480;
    chosen.fullscreen = true;
    chosen.vsync = false;
    chosen.title = "";
    chosen.run = false;
    return chosen;
}

TEST(RunLauncher, WithoutLauncherGivesA1280x720WindowWithVsync) {
    launcherCallback = nullptr;
    LaunchSettings settings = runLauncher("MOKVART");
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_TRUE(settings.vsync);
    EXPECT_EQ(settings.title, "MOKVART");
    EXPECT_TRUE(settings.run);
}

TEST(RunLauncher, KeepsTheLaunchersChoicesAndNamesThem) {
    launcherCallback = viewerChoseSmallFullscreen;
    LaunchSettings settings = runLauncher("MOKVART");
    launcherCallback = nullptr;
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 480);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.vsync);
    EXPECT_EQ(settings.title, "MOKVART");
    EXPECT_FALSE(settings.run);
}

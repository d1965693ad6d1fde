// The developer clock through the real frame path on the demo's own data: a seek gives exactly the
// parameters that playing to the same point gives, and a paused clock keeps every frame the same
// while frames keep coming.
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "demo/demo_init.h"
#include "demo/frame.h"
#include "render/canvaso.h"
#include "support/demo_world.h"
#include "support/gl_window.h"
#include "sync/demo_player.h"
#include "tool/dev_clock.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double kBpm = 128.0;
constexpr int32_t kRowsPerBeat = 8;
constexpr double kSongSeconds = 200.0;

class DevFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demoworld::begin();
        assets::prefetchTextureFolder(); // as the program starts: the images decode ahead
        assets::loadAll();
        // The parameters do not depend on the picture's size; a small one keeps the frames cheap.
        demoInit(320, 180);
    }
    static void TearDownTestSuite() { demoworld::end(); }

    // A fresh player, as a fresh run of the program has, on a scripted clock.
    void startRun() {
        player.reset();
        player = std::make_unique<ReleasePlayer>(nullptr);
        Canvaso::params = &player->params;
        seedStartupParameters(player->params);
        transport = std::make_unique<WallTransport>(kSongSeconds, [this] { return now; });
        clock = std::make_unique<DevClock>(*transport, kBpm, kRowsPerBeat, 0.0);
    }

    void TearDown() override {
        Canvaso::params = nullptr;
        player.reset();
    }

    double now = 1000.0;
    std::unique_ptr<DemoPlayer> player;
    std::unique_ptr<WallTransport> transport;
    std::unique_ptr<DevClock> clock;
};

TEST_F(DevFrames, SeekToBar40GivesTheParametersOfPlayingToBar40) {
    const double bar40 = 40 * 4 * 60.0 / kBpm; // 75 s
    startRun();
    clock->play();
    FrameTime time;
    // Every scene before bar 40 draws on the way, with whatever it leaves in the map.
    for (int frame = 0; frame <= 30; ++frame) {
        time = clock->sample();
        renderFrame(*player, time);
        now += 2.5;
    }
    ASSERT_DOUBLE_EQ(time.seconds, bar40);
    const ParamMap played = player->params;

    startRun();
    clock->seekToBar(40);
    renderFrame(*player, clock->sample());
    const ParamMap& sought = player->params;

    EXPECT_GT(sought.size(), 10u);
    for (const auto& [name, value] : sought) {
        auto same = played.find(name);
        ASSERT_NE(same, played.end()) << name << " only exists after the seek";
        EXPECT_EQ(value, same->second) << name;
    }
    EXPECT_FLOAT_EQ(sought.at("p_time"), float(bar40));
    EXPECT_FLOAT_EQ(sought.at("p_beat"), 160.0f);
}

TEST_F(DevFrames, PauseHoldsTimeParametersAndPictureStillWhileFramesKeepComing) {
    startRun();
    clock->seekToBar(4);
    clock->play();
    now += 0.7;
    clock->togglePause();
    ParamMap first;
    std::vector<uint8_t> firstPicture;
    for (int frame = 0; frame < 3; ++frame) {
        now += 0.5;
        renderFrame(*player, clock->sample());
        std::vector<uint8_t> picture = testgl::readPixels(0, 0, 320, 180);
        if (frame == 0) {
            first = player->params;
            firstPicture = picture;
            continue;
        }
        EXPECT_EQ(player->params, first) << "frame " << frame;
        EXPECT_EQ(picture, firstPicture) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(first.at("p_time"), float(4 * 4 * 60.0 / kBpm + 0.7));
    clock->togglePause();
    now += 0.5;
    renderFrame(*player, clock->sample());
    EXPECT_GT(player->params.at("p_beat"), first.at("p_beat"));
}

} // namespace

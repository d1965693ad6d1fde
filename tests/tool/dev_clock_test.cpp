// The developer clock on a scripted wall clock: pause holds time (and "p_time") still, grid steps land
// on beats and bars, seeks clamp to the song, loops wrap, and the audio offset shifts the picture
// against the transport.
#include "sync/track.h"
#include "tool/dev_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr double kBpm = 128.0;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kBar = 4 * kBeat;

class DevClockTest : public ::testing::Test {
protected:
    // Declaration order matters here: the transport's lambda reads this member through `this`, and
    // the clock keeps a reference to the transport. Adding to `now` is how a test lets time pass.
    double now = 100.0; // the scripted wall clock, seconds
    WallTransport transport{60.0, [this] { return now; }};
    DevClock clock{transport, kBpm, 8, 0.0};
};

TEST_F(DevClockTest, StartsPausedAtZeroAndPlaysWithTheTransport) {
    EXPECT_TRUE(clock.paused());
    now += 5.0;
    EXPECT_DOUBLE_EQ(clock.sample().seconds, 0.0);
    clock.play();
    now += 1.5;
    FrameTime time = clock.sample();
    // At 128 BPM, 1.5 s is 3.2 beats, and at 8 rows per beat that is row 25.6. The 5 s that passed
    // before play() must not count.
    EXPECT_DOUBLE_EQ(time.seconds, 1.5);
    EXPECT_DOUBLE_EQ(time.row, 1.5 * kBpm / 60.0 * 8);
    EXPECT_DOUBLE_EQ(time.beat, 1.5 / kBeat);
    EXPECT_FLOAT_EQ(time.pTime, 1.5f);
}

TEST_F(DevClockTest, PauseHoldsEveryFrameStillUntilResumed) {
    clock.play();
    now += 2.0;
    clock.togglePause();
    for (int frame = 0; frame < 3; ++frame) {
        now += 0.7;
        FrameTime time = clock.sample();
        EXPECT_DOUBLE_EQ(time.seconds, 2.0);
        EXPECT_FLOAT_EQ(time.pTime, 2.0f);
    }
    clock.togglePause();
    // The 2.1 s spent paused are dropped: the transport restarts from the held 2.0, so half a
    // second later it reads 2.5.
    now += 0.5;
    EXPECT_DOUBLE_EQ(clock.sample().seconds, 2.5);
}

TEST_F(DevClockTest, StepsLandOnTheBeatAndBarGrid) {
    struct Case {
        double startBeats;
        int count;
        int beatsPerStep;
        double expectedBeats;
    };
    // Back from 10.6 rounds up to 11 before subtracting one, which gives 10. Eight bars back from
    // beat 3 would be negative and stops at 0. The last case ends on beat 128, which is exactly
    // the 60 s song length.
    const Case cases[] = {
        {10.6, 1, 1, 11.0}, {10.6, -1, 1, 10.0}, {10.0, 1, 1, 11.0},  {10.0, -1, 1, 9.0},
        {10.0, 1, 4, 12.0}, {10.0, -1, 4, 8.0},  {12.0, -1, 4, 8.0},  {3.0, -8, 4, 0.0},
        {0.0, -1, 1, 0.0},  {1.0, 8, 4, 32.0},   {40.0, 1, 32, 64.0}, {127.0, 1, 32, 128.0},
    };
    for (const Case& c : cases) {
        clock.seek(c.startBeats * kBeat);
        clock.stepBeats(c.count, c.beatsPerStep);
        EXPECT_NEAR(clock.beat(), c.expectedBeats, 1e-9)
            << c.startBeats << " by " << c.count << " x " << c.beatsPerStep;
        EXPECT_NEAR(transport.position(), c.expectedBeats * kBeat, 1e-9) << "the transport moved along";
    }
}

TEST_F(DevClockTest, SeeksClampToTheSongAndMoveWhilePaused) {
    clock.seekToBar(40);
    // Bar 40 would start at 75 s, so the 60 s song length is the expected value here.
    EXPECT_DOUBLE_EQ(clock.sample().seconds, 40 * kBar > 60.0 ? 60.0 : 40 * kBar);
    clock.seek(-3.0);
    EXPECT_DOUBLE_EQ(clock.sample().seconds, 0.0);
    // A bar holds 32 rows (4 beats of 8), so row 160 is bar 5, or 9.375 s.
    clock.seekToRow(32 * 5);
    EXPECT_NEAR(clock.sample().seconds, 5 * kBar, 1e-12);
    EXPECT_NEAR(clock.bar(), 5.0, 1e-12);
}

TEST_F(DevClockTest, LoopWrapsAtItsEndAndLoopHereTakesTheEightBarBlock) {
    // The loop runs from 3.75 s to 7.5 s. Starting at bar 3 (5.625 s), the clock reaches 7.51 s,
    // and the wrap lands on 3.75 s exactly because the 0.01 s overshoot is discarded.
    clock.loopBars(2, 4);
    clock.seekToBar(3);
    clock.play();
    now += kBar + 0.01; // past bar 4
    EXPECT_NEAR(clock.sample().seconds, 2 * kBar, 1e-9);
    now += 0.25;
    EXPECT_NEAR(clock.sample().seconds, 2 * kBar + 0.25, 1e-9);

    clock.toggleLoopHere(); // a loop is set: clears it
    EXPECT_FALSE(clock.looping());
    // Bar 13.5 is beat 54, so the beat in the bar is 54 % 4 = 2, and the eight-bar block holding
    // bar 13 starts at 8.
    clock.seekToBar(13.5);
    EXPECT_EQ(clock.wholeBar(), 13);
    EXPECT_EQ(clock.beatInBar(), 2);
    clock.toggleLoopHere();
    EXPECT_EQ(clock.loopFromBar(), 8);
    EXPECT_EQ(clock.loopToBar(), 16);
    EXPECT_NEAR(clock.loopStartSeconds(), 8 * kBar, 1e-9);
    EXPECT_NEAR(clock.loopEndSeconds(), 16 * kBar > 60.0 ? 60.0 : 16 * kBar, 1e-9);
    clock.loopBars(5, 5);
    EXPECT_FALSE(clock.looping());
}

TEST(DevClockOffset, PictureRunsBehindALateSoundByTheOffset) {
    double now = 0.0;
    WallTransport transport(60.0, [&now] { return now; });
    DevClock clock(transport, kBpm, 8, 0.25);
    clock.seek(10.0);
    // The seek names the picture's time, so the transport goes 0.25 s further. One second later it
    // reads 11.25 and the picture 11.0.
    EXPECT_DOUBLE_EQ(transport.position(), 10.25);
    clock.play();
    now += 1.0;
    EXPECT_DOUBLE_EQ(clock.sample().seconds, 11.0);
}

TEST(SceneRows, FirstKeySelectingEachSceneByTheFramesRule) {
    TrackKey keys[] = {{0, 0.0f, KEY_STEP},
                       {256, 2.0f, KEY_STEP},
                       {512, 1.9f, KEY_STEP},
                       {768, 2.0f, KEY_STEP},
                       {1024, 42.0f, KEY_STEP}};
    Track effect{const_cast<char*>("effect"), keys, 5};
    EXPECT_EQ(tool::firstSceneRow(effect, 0, 9), 0);
    // Rows 256 and 768 both select scene 2, and the earlier one must be returned.
    EXPECT_EQ(tool::firstSceneRow(effect, 2, 9), 256);
    EXPECT_EQ(tool::firstSceneRow(effect, 1, 9), 512);  // 1.9 truncates to 1
    EXPECT_EQ(tool::firstSceneRow(effect, 8, 9), 1024); // past the table: the last scene
    EXPECT_EQ(tool::firstSceneRow(effect, 5, 9), -1);
}

} // namespace

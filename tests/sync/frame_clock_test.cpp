// The fixed-step clock behind offline rendering: frame n is at n / fps from the integers alone, so a
// range started anywhere reproduces the frames of one long run bit for bit.
#include "sync/fixed_step_clock.h"

#include <cstring>
#include <vector>
#include <gtest/gtest.h>

static bool sameBits(const FrameTime& a, const FrameTime& b) {
    return memcmp(&a.seconds, &b.seconds, sizeof a.seconds) == 0 &&
           memcmp(&a.row, &b.row, sizeof a.row) == 0 && memcmp(&a.beat, &b.beat, sizeof a.beat) == 0 &&
           memcmp(&a.pTime, &b.pTime, sizeof a.pTime) == 0;
}

TEST(FixedStepClock, StepsOneFrameAtATimeOnTheSongGrid) {
    FixedStepClock clock(0, 60, 128.0, 8);
    FrameTime first = clock.sample();
    EXPECT_EQ(first.seconds, 0.0);
    EXPECT_EQ(first.row, 0.0);
    for (int i = 1; i < 900; ++i) clock.sample();
    EXPECT_EQ(clock.nextFrame(), 900);
    FrameTime bar8 = clock.sample(); // 15 s: bar 8, row 256, beat 32
    EXPECT_EQ(bar8.seconds, 15.0);
    EXPECT_EQ(bar8.row, 256.0);
    EXPECT_EQ(bar8.beat, 32.0);
    EXPECT_EQ(bar8.pTime, 15.0f) << "\"p_time\" follows the song time, not the wall clock";
    EXPECT_EQ(bar8.row, bar8.beat * 8);
}

TEST(FixedStepClock, ARangeStartedAnywhereGivesTheFramesOfOneLongRun) {
    for (int32_t fps : {24, 25, 30, 60, 7}) {
        FixedStepClock whole(0, fps, 128.0, 8);
        std::vector<FrameTime> run;
        for (int i = 0; i < 3 * fps; ++i) run.push_back(whole.sample());
        for (int64_t start : {int64_t(1), int64_t(17), 2 * int64_t(fps) - 1}) {
            FixedStepClock part(start, fps, 128.0, 8);
            for (int64_t n = start; n < int64_t(run.size()); ++n)
                ASSERT_TRUE(sameBits(part.sample(), run[size_t(n)])) << "fps " << fps << " frame " << n;
        }
    }
}

TEST(FixedStepClock, RangeEndsInSecondsSnapToTheNearestFrame) {
    struct Case {
        double seconds;
        int32_t fps;
        int64_t frame;
    };
    for (const Case& c : {Case{0.0, 60, 0}, Case{15.0, 60, 900}, Case{1.875, 60, 113}, Case{0.004, 60, 0},
                          Case{0.1, 30, 3}, Case{180.0, 25, 4500}, Case{1.0 / 3.0, 30, 10}})
        EXPECT_EQ(FixedStepClock::frameNearest(c.seconds, c.fps), c.frame) << c.seconds << " s at " << c.fps;
    // Two halves split at any second share the frame at the cut: the first ends where the second starts.
    FixedStepClock clock(FixedStepClock::frameNearest(7.3, 30), 30, 128.0, 8);
    EXPECT_TRUE(sameBits(clock.sample(), clock.timeOfFrame(219)));
}

// The sound end: loudness measurement against its reference tone, the limiter's ceiling, and a
// whole render that must be exactly as long as the score, under the ceiling, and repeatable.
#include "dsp.h"
#include "loudness.h"
#include "mastering.h"
#include "score_parser.h"
#include "song_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace songsynth;

// Exercises the path from raw samples to a finished render, using signals whose expected results
// can be worked out by hand. The loudness meter gets a reference sine and silence, the limiter
// gets noise with two planted spikes, and renderSong gets a small two-bar score. That score is
// rendered twice to compare the output sample by sample, then again with a solo list.
TEST(Loudness, ReferenceSineAndSilence) {
    // A 1 kHz sine at -23 dBFS in both channels reads -23 LUFS by the meter's definition.
    const double rate = 44100.0;
    std::vector<float> left(size_t(rate * 5)), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = float(dbToGain(-23.0) * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
    right = left;
    EXPECT_NEAR(measureLoudness(left.data(), right.data(), left.size(), rate), -23.0, 0.1);

    std::vector<float> silence(size_t(rate * 2), 0.0f);
    // The logarithm of zero energy would be minus infinity, so silence has to come back as the
    // finite floor of exactly -70.
    EXPECT_EQ(measureLoudness(silence.data(), silence.data(), silence.size(), rate), -70.0);
}

TEST(Limiter, HoldsCeilingAndLeavesQuietPartsAlone) {
    const double rate = 44100.0;
    std::vector<float> left(3 * 44100), right(3 * 44100);
    Noise noise(7);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = float(0.2 * noise.bipolar());
        right[i] = float(0.2 * noise.bipolar());
    }
    left[10000] = 0.95f; // a lone spike that doubles to 1.9
    // Doubled, this spike reaches 1.8, less than the 1.9 on the left, so the left one alone
    // decides the largest reduction.
    right[30000] = -0.9f;
    // limitPeaks changes its buffers in place, so the input is copied for the comparisons below.
    std::vector<float> inLeft = left, inRight = right;
    double reduction = limitPeaks(left, right, 2.0, 0.5, rate);
    // The worst peak is 1.9 against a ceiling of 0.5, a ratio of 3.8 or about 11.6 dB.
    EXPECT_NEAR(reduction, 20.0 * std::log10(1.9 / 0.5), 0.01);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_LE(std::fabs(left[i]), 0.5f) << i;
        ASSERT_LE(std::fabs(right[i]), 0.5f) << i;
    }
    // Before the first spike the gain is the plain 2x, and it has recovered to it long after.
    EXPECT_EQ(left[5000], 2.0f * inLeft[5000]);
    EXPECT_EQ(right[9000], 2.0f * inRight[9000]);
    // This sample lies 90000 samples, about two seconds, after the second spike. The small
    // tolerance allows for a recovery that only approaches the full gain.
    EXPECT_NEAR(left[120000], 2.0f * inLeft[120000], 1e-6);
    // The spike at 10000 is on the left, yet the right channel is already turned down 50 samples
    // earlier: both channels share one gain, and it looks ahead.
    EXPECT_LT(std::fabs(right[9950]), std::fabs(2.0f * inRight[9950])) << "reduction starts before the peak";
}

TEST(RenderSong, ExactLengthUnderCeilingAndRepeatable) {
    const char* text =
        "tempo 120\nbars 2\nseed 5\nmaster loudness=-14 ceiling=-1 fadeout=0.2\n"
        "instrument kick kind=kick\ninstrument hat kind=hat\ninstrument pad kind=pad reverb=0.3\n"
        "instrument bass kind=bass pump=0.8 delay=0.2\n"
        "chord Am A1 : A3 C4 E4 G4\nchord F F1 : F3 A3 C4 E4\n"
        "grid four\n X...x...X...x...\ngrid offs\n ..x...x...x...x.\n"
        "pattern hold\n C - - - - - - - - - - - - - - -\n"
        "pattern roll\n . r r+ r . r r+ r . r r+ r . r r+ r\n"
        "section all 0 2\n chords Am F\n pump 0.7\n play kick four\n play hat offs\n"
        " play pad hold\n play bass roll\n";
    Score score;
    std::string error;
    ASSERT_TRUE(parseScore(text, "r.score", score, error) && validateScore(score, error)) << error;
    RenderResult first, second;
    ASSERT_TRUE(renderSong(score, RenderOptions(), first, error)) << error;
    ASSERT_TRUE(renderSong(score, RenderOptions(), second, error)) << error;

    // Two bars of four beats at 120 BPM last 4 s, which is 176400 samples at 44100 Hz. Release and
    // effect tails must not lengthen the result.
    EXPECT_EQ(first.left.size(), 176400u);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
    EXPECT_LE(first.master.peakDb, -1.0 + 1e-6);
    EXPECT_NEAR(first.master.loudnessLufs, -14.0, 0.3);
    EXPECT_LT(first.master.dcOffset, 1e-3);
    EXPECT_EQ(first.left.back(), 0.0f) << "the fade-out ends on silence";
    EXPECT_EQ(first.right.back(), 0.0f);

    RenderOptions kickOnly;
    kickOnly.solo = {"kick"};
    kickOnly.normalise = false;
    RenderResult solo;
    ASSERT_TRUE(renderSong(score, kickOnly, solo, error)) << error;
    // The grid has four kicks per bar over two bars. The other instruments are arranged too but
    // must not be counted.
    EXPECT_EQ(solo.noteCount, 8u);
    kickOnly.solo = {"snare"};
    EXPECT_FALSE(renderSong(score, kickOnly, solo, error));
    EXPECT_NE(error.find("no instrument 'snare'"), std::string::npos) << error;
}

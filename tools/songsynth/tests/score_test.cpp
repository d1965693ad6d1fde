// Score reading: note names, parse and validation errors with their line numbers, and how
// patterns expand into timed, chord-following, tied notes.
#include "arrangement.h"
#include "pitch.h"
#include "score_parser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace songsynth;

namespace {

// 120 BPM makes a bar exactly 2 s = 88200 samples, so positions are easy to read.
const char* kHeader = "tempo 120\nbars 2\n"
                      "instrument pad kind=pad\ninstrument bass kind=bass tie=0\ninstrument kick kind=kick\n"
                      "chord Am A1 : A3 C4 E4 G4\nchord F F1 : F3 A3 C4 E4\n";

bool load(const std::string& body, Score& score, std::string& error) {
    return parseScore(std::string(kHeader) + body, "t.score", score, error) && validateScore(score, error);
}

// Keeps the events in arrangement order. The tests below index into the result, so they also rely
// on each instrument's notes coming in time order.
std::vector<NoteEvent> eventsOf(const Arrangement& arrangement, int instrument) {
    std::vector<NoteEvent> result;
    for (const NoteEvent& e : arrangement.events)
        if (e.instrument == instrument) result.push_back(e);
    return result;
}

} // namespace

TEST(Pitch, NoteNamesAndFrequencies) {
    struct Case {
        const char* name;
        int midi;
    } cases[] = {{"A4", 69}, {"C4", 60}, {"C#5", 73}, {"Bb3", 58}, {"A0", 21},  {"H4", -1},
                 {"A", -1},  {"a4", -1}, {"A10", -1}, {"C#", -1},  {"Cb-1", -1}};
    // -1 stands for a rejected name. Valid ones follow 12 * (octave + 1) + semitone: Bb3 is 12 * 4
    // + 10 = 58. Lower-case letters, a missing octave, a two-digit octave and a negative octave
    // must all be refused.
    for (const Case& c : cases) EXPECT_EQ(midiFromNoteName(c.name), c.midi) << c.name;
    EXPECT_DOUBLE_EQ(frequencyFromMidi(69), 440.0);
    // Twelve semitones below A4 is one octave, so the frequency halves from 440 to 220.
    EXPECT_DOUBLE_EQ(frequencyFromMidi(57), 220.0);
    EXPECT_NEAR(frequencyFromMidi(60), 261.6256, 1e-4);
}

TEST(ScoreParse, ErrorsNameTheLine) {
    struct Case {
        const char* body;
        const char* expected;
    } cases[] = {
        {"section a 0 2\nfoo 1\n", "t.score:9: unknown keyword 'foo'"},
        {"pattern p\n A4 H4 - -\n", "t.score:9: 'H4' is not a step"},
        {"grid g\n x..q\n", "t.score:9: unknown grid character 'q'"},
        {"instrument x kind=organ\n", "t.score:8: unknown instrument kind 'organ'"},
        {"instrument x kind=pad cutof=300\n", "t.score:8: unknown instrument setting 'cutof'"},
        {"play pad p\n", "t.score:8: 'play' outside a section"},
        {"pattern p\n A4 - - -\nsection a 0 2\n", "t.score:8: pattern 'p' has 4 steps, not a whole number"},
        {"section a 0 1\nsection b 2 3\n",
         "t.score:9: section 'b' starts on bar 2 but the previous one ends on bar 1"},
        {"section a 0 3\n", "sections end on bar 3 but the song has 2 bars"},
        {"grid g\n x...x...x...x...\nsection a 0 2\n play bass g\n",
         "t.score:11: grid 'g' has no pitches for bass"},
        {"pattern p\n r . . . . . . . . . . . . . . .\nsection a 0 2\n play bass p\n",
         "t.score:11: pattern 'p' follows chords but section 'a' has no 'chords' line"},
        {"grid g\n x...............\nsection a 0 2\n play kick g bars=1..3\n",
         "t.score:11: bars= must lie inside the section's 2 bars"},
        {"section a 0 2\n chords Am Dm\n", "t.score:9: unknown chord 'Dm'"},
    };
    for (const Case& c : cases) {
        // A fresh score for each case keeps definitions left by one failed body from affecting the
        // next.
        Score score;
        std::string error;
        EXPECT_FALSE(load(c.body, score, error)) << c.body;
        // A substring match lets a case leave out the file and line, as the one about sections
        // running past the song's end does.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(Arrangement, ChordStepsHoldsAndTies) {
    Score score;
    std::string error;
    ASSERT_TRUE(load("pattern hold\n C - - - - - - - - - - - - - - -\n"
                     "pattern walk\n r - . r+ f . c2 c5 . . . . . . . .\n"
                     "section a 0 2\n chords Am F\n play pad hold\n play bass walk transpose=-12\n",
                     score, error))
        << error;
    Arrangement arrangement;
    ASSERT_TRUE(arrangeScore(score, arrangement, error)) << error;

    // Pad: A3, C4 and E4 are in both chords and ring on as one two-bar note; G4 gives way to F3.
    std::map<int, std::pair<int64_t, int64_t>> pad; // midi -> (start, length)
    // Keying by pitch exposes a broken tie: if A3 were struck again in the second bar, its entry
    // would hold a one-bar note and fail the length check below.
    for (const NoteEvent& e : eventsOf(arrangement, 0)) pad[int(e.midi)] = {e.start, e.length};
    ASSERT_EQ(pad.size(), 5u);
    for (int common : {57, 60, 64}) EXPECT_EQ(pad[common], std::make_pair(int64_t(0), int64_t(176400)));
    // G4 (67) belongs only to Am and F3 (53) only to F, so each lasts a single bar of 88200
    // samples.
    EXPECT_EQ(pad[67], std::make_pair(int64_t(0), int64_t(88200)));
    EXPECT_EQ(pad[53], std::make_pair(int64_t(88200), int64_t(88200)));

    // Bass, first bar over Am (root A1 = 33), a step is 5512.5 samples.
    std::vector<NoteEvent> bass = eventsOf(arrangement, 1);
    // The pattern has five sounding steps and plays once in each of the two bars. The bass is
    // declared with tie=0.
    ASSERT_EQ(bass.size(), 10u);
    // Each value includes the transpose of -12: the root 33 gives 21, and its fifth 40 gives 28.
    // Am has four notes, so c5 wraps round to the first one an octave up, 69, and lands on 57.
    const double expectedMidi[5] = {21, 33, 28, 48, 57}; // r, r+, f, c2 (C4), c5 (A4) minus an octave
    const int64_t expectedStart[5] = {0, 16538, 22050, 33075, 38588};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bass[size_t(i)].midi, expectedMidi[i]) << i;
        // The notes sit on steps 0, 3, 4, 6 and 7. Step 3 falls at 16537.5 samples, so one sample
        // of slack allows rounding either way.
        EXPECT_NEAR(double(bass[size_t(i)].start), double(expectedStart[i]), 1.0) << i;
    }
    EXPECT_NEAR(double(bass[0].length), 11025.0, 1.0); // "r -" lasts two steps
    EXPECT_EQ(bass[5].midi, 17.0);                     // second bar follows F (F1 = 29)
}

TEST(Arrangement, SpeedStretchesAndPumpFollowsSectionDepth) {
    Score score;
    std::string error;
    ASSERT_TRUE(load("grid four\n x...x...x...x...\n"
                     "section a 0 1\n pump 0\n play kick four speed=0.5\n"
                     "section b 1 2\n pump 0.8\n play kick four\n",
                     score, error))
        << error;
    Arrangement arrangement;
    ASSERT_TRUE(arrangeScore(score, arrangement, error)) << error;
    std::vector<NoteEvent> kicks = eventsOf(arrangement, 2);
    ASSERT_EQ(kicks.size(), 2u + 4u); // half speed: only two of the four hits fit the first bar
    // At half speed each step lasts twice as long, so the hits move from steps 0, 4, 8 and 12 to
    // 0, 8, 16 and 24. Only the first two fit in 16 steps, and the second starts at 8 * 5512.5 =
    // 44100.
    EXPECT_EQ(kicks[1].start, 44100);
    EXPECT_EQ(kicks[2].start, 88200);

    float quietest = 1.0f, deepest = 0.0f;
    for (int64_t t = 0; t < 88200; ++t) deepest = std::max(deepest, arrangement.pump[size_t(t)]);
    EXPECT_EQ(deepest, 0.0f) << "a section with pump 0 must not duck";
    // deepest carries on from the first bar, which has just been shown to be 0, so any rise here
    // comes from the second section.
    for (int64_t t = 88200; t < 88200 + 1000; ++t) deepest = std::max(deepest, arrangement.pump[size_t(t)]);
    EXPECT_NEAR(deepest, 0.8f, 1e-6);
    // Beats are 22050 samples apart, so this window closes 50 samples before the next kick, when
    // the duck must already be over.
    for (int64_t t = 88200 + 20000; t < 88200 + 22000; ++t)
        quietest = std::min(quietest, arrangement.pump[size_t(t)]);
    EXPECT_EQ(quietest, 0.0f) << "the pump recovers before the next beat";
}

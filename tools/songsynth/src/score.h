// The song as a score file describes it: tempo, instruments, chords, patterns and sections.
// Plain data with lookups only; reading the text is score_parser's job, making sound the mixer's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace songsynth {

struct Instrument {
    std::string name;
    std::string kind;
    std::map<std::string, double> params;
    int line = 0;
};

struct Chord {
    std::string name;
    int rootMidi = 0;             // the bass note the chord stands on
    std::vector<int> voicingMidi; // the notes a pad plays, lowest first
};

enum class StepKind { Rest, Hold, Hit, Note, Root, Fifth, ChordTone, WholeChord };

struct Step {
    StepKind kind = StepKind::Rest;
    int value = 0;       // MIDI note for Note, 1-based voicing index for ChordTone
    int octaveShift = 0; // from '+' and '-' suffixes
    double velocity = 1.0;
};

struct Pattern {
    std::string name;
    bool isGrid = false; // one-shot hits (drums) rather than pitched notes
    int stepsPerBar = 16;
    std::vector<Step> steps;
    int line = 0;

    double lengthBars() const { return double(steps.size()) / stepsPerBar; }
    bool usesChords() const;
};

// A value that may move linearly (gain) or exponentially (cutoff) across a play's bars.
struct Ramp {
    bool isSet = false;
    double from = 0.0;
    double to = 0.0;
};

struct Play {
    std::string instrument;
    std::string pattern;
    double fromBar = 0.0; // relative to the section start
    double toBar = -1.0;  // relative; negative means the section end
    Ramp gain;
    Ramp cutoff;
    int transpose = 0;
    double speed = 1.0;
    int line = 0;
};

struct Section {
    std::string name;
    int startBar = 0;
    int endBar = 0;
    std::vector<std::string> chordPerBar; // the chord cycle, one entry per bar
    double pump = 0.0;                    // sidechain depth the kicks cause here, 0..1
    std::vector<Play> plays;
    int line = 0;
};

struct Score {
    std::string fileName;
    double bpm = 0.0;
    int beatsPerBar = 4;
    int bars = 0;
    uint64_t seed = 1;
    int sampleRate = 44100;
    std::map<std::string, double> master;
    std::vector<Instrument> instruments;
    std::vector<Chord> chords;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;

    double barSeconds() const { return 60.0 / bpm * beatsPerBar; }
    double beatSeconds() const { return 60.0 / bpm; }
    int64_t totalSamples() const;
    int64_t barToSample(double bar) const;

    int findInstrument(const std::string& name) const;
    const Chord* findChord(const std::string& name) const;
    const Pattern* findPattern(const std::string& name) const;
    const Section* sectionAtBar(int bar) const;
    double masterParam(const std::string& key) const;
};

// Every master setting with its default; a score may override any of them with `master key=value`.
const std::map<std::string, double>& masterDefaults();

} // namespace songsynth

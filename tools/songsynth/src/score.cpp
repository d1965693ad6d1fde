// Lookups and time conversions over a parsed score. Nothing here reads text or makes sound.
#include "score.h"

#include <cmath>

namespace songsynth {

// Answers questions about a filled Score without changing it: whether a pattern needs a chord
// cycle, which sample a bar falls on, and which entry has a given name or covers a given bar.
// Searches run front to back and return the first match.
bool Pattern::usesChords() const {
    for (const Step& step : steps) {
        if (step.kind == StepKind::Root || step.kind == StepKind::Fifth || step.kind == StepKind::ChordTone ||
            step.kind == StepKind::WholeChord)
            return true;
    }
    return false;
}

// Rounds once from the song's start, so rounding errors do not add up over the bars. At 120 bpm, 4
// beats and 44100 Hz, bar 1.5 is 1.5 * 2 * 44100 = 132300. The tempo must be set first.
int64_t Score::barToSample(double bar) const {
    return std::llround(bar * barSeconds() * sampleRate);
}

int64_t Score::totalSamples() const {
    return barToSample(bars);
}

int Score::findInstrument(const std::string& name) const {
    for (size_t i = 0; i < instruments.size(); ++i) {
        if (instruments[i].name == name) return int(i);
    }
    return -1;
}

// The pointer leads into the vector, so adding a chord can invalidate it.
const Chord* Score::findChord(const std::string& name) const {
    for (const Chord& chord : chords) {
        if (chord.name == name) return &chord;
    }
    return nullptr;
}

const Pattern* Score::findPattern(const std::string& name) const {
    for (const Pattern& pattern : patterns) {
        if (pattern.name == name) return &pattern;
    }
    return nullptr;
}

const Section* Score::sectionAtBar(int bar) const {
    for (const Section& section : sections) {
        // endBar is exclusive, so adjoining sections never both claim a bar.
        if (bar >= section.startBar && bar < section.endBar) return &section;
    }
    return nullptr;
}

double Score::masterParam(const std::string& key) const {
    auto it = master.find(key);
    // A key found in neither map makes at() throw.
    return it != master.end() ? it->second : masterDefaults().at(key);
}

const std::map<std::string, double>& masterDefaults() {
    // Loudness in LUFS, ceiling in dBFS, times in seconds unless named in beats.
    static const std::map<std::string, double> defaults = {
        {"loudness", -14.0}, {"ceiling", -1.0}, {"fadeout", 0.5},     {"reverb", 1.0},    {"delay", 1.0},
        {"room", 0.8},       {"damp", 0.35},    {"delaybeats", 0.75}, {"feedback", 0.38}, {"pumpbeats", 0.55},
    };
    return defaults;
}

} // namespace songsynth

// Turns a validated score into timed note events, per-instrument automation and the sidechain
// envelope the kicks cause. Sample positions only; no audio is produced here.
#pragma once

#include "score.h"

#include <cstdint>
#include <string>
#include <vector>

namespace songsynth {

struct NoteEvent {
    int instrument = 0;
    int64_t start = 0;  // first sample
    int64_t length = 0; // samples the note is written to last (before the instrument's gate)
    double midi = 0.0;  // 0 for unpitched hits
    double velocity = 1.0;
    uint64_t seed = 0; // for the voice's own noise and oscillator phases
};

// One play line's gain and cutoff moves over its span of the song.
struct AutomationSegment {
    int64_t start = 0;
    int64_t end = 0;
    Ramp gain;
    Ramp cutoff;
};

// Automation of one instrument over time. Where plays overlap the first one written wins; after a
// play ends its last values hold, so release tails do not jump.
class Automation {
public:
    void add(const AutomationSegment& segment) { segments_.push_back(segment); }
    double gainAt(int64_t sample) const;
    double cutoffAt(int64_t sample, double fallback) const;

private:
    const AutomationSegment* segmentAt(int64_t sample, double& position) const;
    std::vector<AutomationSegment> segments_;
};

struct Arrangement {
    int64_t totalSamples = 0;
    std::vector<NoteEvent> events;
    std::vector<Automation> automation; // one per instrument
    std::vector<float> pump;            // per sample: how far the sidechain ducks, 0..1
};

bool arrangeScore(const Score& score, Arrangement& arrangement, std::string& error);

} // namespace songsynth

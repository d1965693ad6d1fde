// The master chain run on the finished stereo mix, in place: a DC-blocking high-pass, a gain that
// brings the song to its loudness target, a look-ahead peak limiter and the fades at both ends.
// It shapes level only; tone and balance are the score's business.
#pragma once

#include <cstddef>
#include <vector>

namespace songsynth {

struct MasterSettings {
    double sampleRate = 44100.0;
    double loudnessLufs = -14.0;
    double ceilingDb = -1.0;
    double fadeOutSeconds = 0.5;
    bool normalise = true; // false: leave the level alone (solo and debug renders)
};

struct MasterReport {
    double gainDb = 0.0;
    double loudnessLufs = 0.0;
    double peakDb = 0.0;
    double limiterReductionDb = 0.0; // deepest gain reduction the limiter applied
    double dcOffset = 0.0;           // mean sample value, larger of the two channels
};

MasterReport masterMix(std::vector<float>& left, std::vector<float>& right, const MasterSettings& settings);

// Scales by `gain` and limits peaks to `ceiling` (linear): gain drops just before a peak, holds
// through it and recovers smoothly, so no sample of either channel exceeds the ceiling.
// Returns the deepest reduction in dB.
double limitPeaks(std::vector<float>& left, std::vector<float>& right, double gain, double ceiling,
                  double sampleRate);

} // namespace songsynth

// Integrated loudness of a stereo signal in LUFS: K-weighting, 400 ms blocks every 100 ms, an
// absolute gate at -70 LUFS and a relative gate 10 LU below. No true-peak or short-term figures.
#pragma once

#include <cstddef>

namespace songsynth {

// Returns -70 (the absolute gate) when nothing is loud enough to measure, e.g. silence or < 400 ms.
double measureLoudness(const float* left, const float* right, size_t frames, double sampleRate);

} // namespace songsynth

// Writes 16-bit PCM stereo WAV files. Samples are rounded, not dithered, so silence stays exact
// zeros and the same input always gives the same bytes.
#pragma once

#include <string>
#include <vector>

namespace songsynth {

bool writeWav16(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                int sampleRate, std::string& error);

} // namespace songsynth

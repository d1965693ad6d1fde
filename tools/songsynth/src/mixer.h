// Renders every note event through its instrument and sums the results into the dry stereo mix
// and the mono reverb and delay sends. Effects and mastering come after, elsewhere.
#pragma once

#include "arrangement.h"
#include "score.h"

#include <vector>

namespace songsynth {

struct MixBuses {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> reverbSend;
    std::vector<float> delaySend;
};

// `enabled` has one flag per instrument; notes of disabled instruments are skipped (solo renders).
void renderEvents(const Score& score, const Arrangement& arrangement, const std::vector<bool>& enabled,
                  MixBuses& buses);

} // namespace songsynth

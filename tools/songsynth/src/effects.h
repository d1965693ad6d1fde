// Send effects: a Freeverb-style stereo reverb and a tempo-synced ping-pong delay. Each reads a
// mono send and adds its wet stereo return into the mix at a given level; no dry signal passes.
#pragma once

#include <vector>

namespace songsynth {

struct ReverbSettings {
    double room = 0.8;  // 0..1, longer tail as it grows
    double damp = 0.35; // 0..1, darker tail as it grows
    double level = 1.0;
};

struct DelaySettings {
    double seconds = 0.35;
    double feedback = 0.38;
    double level = 1.0;
};

void addReverb(const std::vector<float>& send, const ReverbSettings& settings, double sampleRate,
               std::vector<float>& left, std::vector<float>& right);

void addPingPongDelay(const std::vector<float>& send, const DelaySettings& settings, double sampleRate,
                      std::vector<float>& left, std::vector<float>& right);

} // namespace songsynth

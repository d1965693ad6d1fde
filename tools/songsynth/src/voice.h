// The contract between the mixer and the instruments: what one note asks for and where its
// samples go. A voice writes dry, unpanned, unit-gain audio; level, pan, pumping and sends are
// the mixer's job, so every kind is mixed the same way.
#pragma once

#include "arrangement.h"
#include "patch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace songsynth {

struct VoiceRequest {
    const Patch* patch = nullptr;
    const Automation* automation = nullptr;
    double frequency = 0.0;   // Hz; 0 for unpitched hits
    int64_t start = 0;        // absolute first sample, for automation
    double gateSeconds = 0.0; // how long the note is held before it releases
    double sampleRate = 44100.0;
    uint64_t seed = 0;

    double cutoffAt(int64_t offset) const { return automation->cutoffAt(start + offset, patch->cutoff); }
};

// A voice's output from its first sample until it has fallen silent.
struct VoiceBuffer {
    std::vector<float> left;
    std::vector<float> right;

    void reset(double seconds, double sampleRate) {
        size_t frames = size_t(std::max(1.0, seconds * sampleRate));
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
    }
    size_t frames() const { return left.size(); }
    void setMono(size_t i, double value) { left[i] = right[i] = float(value); }
    void set(size_t i, double l, double r) {
        left[i] = float(l);
        right[i] = float(r);
    }
};

// Fills `out` with one note of the request's kind.
void renderVoice(const VoiceRequest& request, VoiceBuffer& out);

// The kinds, by family.
void renderKick(const VoiceRequest& request, VoiceBuffer& out);
void renderSnare(const VoiceRequest& request, VoiceBuffer& out);
void renderClap(const VoiceRequest& request, VoiceBuffer& out);
void renderHat(const VoiceRequest& request, VoiceBuffer& out);
void renderCrash(const VoiceRequest& request, VoiceBuffer& out);
void renderRiser(const VoiceRequest& request, VoiceBuffer& out);
void renderBoom(const VoiceRequest& request, VoiceBuffer& out);
void renderBass(const VoiceRequest& request, VoiceBuffer& out);
void renderPad(const VoiceRequest& request, VoiceBuffer& out);
void renderPluck(const VoiceRequest& request, VoiceBuffer& out);
void renderLead(const VoiceRequest& request, VoiceBuffer& out);

} // namespace songsynth

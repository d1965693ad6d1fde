// Voice-by-voice mixing: each note is rendered dry, then scaled by the instrument's gain, the
// note's velocity, the play's gain automation and the sidechain pump, panned, and sent.
#include "mixer.h"

#include "dsp.h"
#include "patch.h"
#include "pitch.h"
#include "voice.h"

#include <cmath>

namespace songsynth {

namespace {

// Clears the buses, resolves one patch per instrument, then renders the enabled notes one at a
// time into a shared voice buffer and adds each to the buses at its start position. The sends are
// taken after gain and pan, so they follow the same automation and pump as the dry signal. Pump
// values are looked up by song position, so the pump curve must cover every sample of the
// arrangement.
constexpr int kGainInterval = 32;            // samples between automation look-ups
constexpr double kGainSmoothSeconds = 0.005; // smooths automation steps into short glides

void mixVoice(const Patch& patch, const NoteEvent& event, const Automation& automation,
              const std::vector<float>& pump, const VoiceBuffer& voice, double sampleRate, MixBuses& buses) {
    double panLeft = 1.0, panRight = 1.0;
    equalPowerPan(patch.pan, panLeft, panRight);
    // One-pole step per sample: about 0.0045 at 44.1 kHz, covering roughly 63% of a change in 5
    // ms.
    const double smoothing = 1.0 - std::exp(-1.0 / (kGainSmoothSeconds * sampleRate));
    const int64_t total = int64_t(buses.left.size());
    const double level = patch.gain * event.velocity;
    // Starting at the value in force when the note begins keeps the note from gliding in from some
    // other level.
    double automated = automation.gainAt(event.start);
    double target = automated;
    for (size_t i = 0; i < voice.frames(); ++i) {
        int64_t t = event.start + int64_t(i);
        // Positions only rise, so nothing later can fit either; a note ringing past the end of the
        // song is cut here.
        if (t >= total) break;
        if (i % kGainInterval == 0) target = automation.gainAt(t);
        automated += (target - automated) * smoothing;
        // Pump depth and curve multiply: 0.5 and 0.5 leave 75% of the gain, and a depth of 0
        // ignores the curve.
        double gain = level * automated * (1.0 - patch.pump * pump[size_t(t)]);
        double left = voice.left[i] * gain * panLeft;
        double right = voice.right[i] * gain * panRight;
        buses.left[size_t(t)] += float(left);
        buses.right[size_t(t)] += float(right);
        double mono = 0.5 * (left + right);
        buses.reverbSend[size_t(t)] += float(mono * patch.reverb);
        buses.delaySend[size_t(t)] += float(mono * patch.delay);
    }
}

} // namespace

void renderEvents(const Score& score, const Arrangement& arrangement, const std::vector<bool>& enabled,
                  MixBuses& buses) {
    const size_t frames = size_t(arrangement.totalSamples);
    buses.left.assign(frames, 0.0f);
    buses.right.assign(frames, 0.0f);
    buses.reverbSend.assign(frames, 0.0f);
    buses.delaySend.assign(frames, 0.0f);

    std::vector<Patch> patches;
    // Kept in the order of score.instruments, because events refer to instruments by index.
    for (const Instrument& instrument : score.instruments) patches.push_back(resolvePatch(instrument));

    VoiceBuffer voice;
    for (const NoteEvent& event : arrangement.events) {
        if (!enabled[size_t(event.instrument)]) continue;
        const Patch& patch = patches[size_t(event.instrument)];
        const Automation& automation = arrangement.automation[size_t(event.instrument)];
        VoiceRequest request;
        // The request holds pointers, which stay valid because patches no longer grows once this
        // loop starts.
        request.patch = &patch;
        request.automation = &automation;
        // A midi value of 0 or less marks a note without pitch and is passed on as frequency 0.
        request.frequency = event.midi > 0.0 ? frequencyFromMidi(event.midi) : 0.0;
        request.start = event.start;
        // Converts samples to seconds, then shortens by the gate: 22050 samples at 44.1 kHz with a
        // gate of 0.8 are held for 0.4 s.
        request.gateSeconds = double(event.length) / score.sampleRate * patch.gate;
        request.sampleRate = score.sampleRate;
        request.seed = event.seed;
        renderVoice(request, voice);
        mixVoice(patch, event, automation, arrangement.pump, voice, score.sampleRate, buses);
    }
}

} // namespace songsynth

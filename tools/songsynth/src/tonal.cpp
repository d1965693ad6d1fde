// Pitched voices: rolling bass, detuned-saw pads, plucked arpeggio notes and the lead. Each is
// oscillators into a resonant low-pass with an envelope; the cutoff follows the score's automation.
#include "dsp.h"
#include "voice.h"

namespace songsynth {

namespace {

// Renders four pitched voices, each into its own buffer, one note per call. Each renderer seeds
// its oscillators from the request, sizes the buffer, then runs a sample loop in which oscillators
// feed a low-pass filter and an envelope shapes the level. The cutoff is recomputed once per
// control interval, starting at sample 0, so a filter is set up before it processes anything. Bass
// and pluck write the same value to both channels, while pad and lead keep a separate filter for
// each side.
constexpr int kControlInterval = 16; // samples between filter coefficient updates
constexpr double kPadDriftHz = 0.09; // slow cutoff sway that keeps held pads alive
constexpr double kVibratoHz = 5.5;

// There are 1200 cents to an octave, so 1200 gives 2.0, 0 gives 1.0 and -1200 gives 0.5. Opposite
// detunes are therefore reciprocal ratios.
double centsToRatio(double cents) {
    return std::pow(2.0, cents / 1200.0);
}

// The buffer has to hold the release tail as well as the held part: a 0.5 s gate with a 0.2 s
// release needs 0.7 s.
double noteLength(const VoiceRequest& request) {
    return request.gateSeconds + request.patch->release;
}

} // namespace

void renderBass(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double f = request.frequency;
    Noise noise(request.seed);
    Oscillator sawA(noise.uniform()), sawB(noise.uniform()), sub;
    StateVariableFilter filter;
    const double detune = centsToRatio(patch.detune);
    // Dividing by this brings a full-scale input back to exactly 1 whatever the drive. With drive
    // 2, an input of 0.5 comes out as tanh(1)/tanh(2), about 0.79. The drive must not be zero.
    const double driveNorm = std::tanh(patch.drive);
    out.reset(noteLength(request), rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        if (i % kControlInterval == 0) {
            double cutoff =
                request.cutoffAt(int64_t(i)) * std::pow(2.0, patch.envmod * std::exp(-t / patch.decay));
            filter.setup(cutoff, patch.resonance, rate);
        }
        filter.process(0.55 * sawA.saw(f, rate) + 0.35 * sawB.saw(f * detune, rate));
        // The sub sine bypasses the filter so the low end stays steady while the top moves.
        double x = filter.low() + 0.6 * sub.sine(f, rate);
        double amp = adsr(t, request.gateSeconds, patch.attack, 1.0, 1.0, patch.release);
        // The envelope is applied before the tanh, so the saturation eases off as the note fades
        // instead of staying at full strength.
        out.setMono(i, std::tanh(patch.drive * x * amp) / driveNorm);
    }
}

void renderPad(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const int voices = int(patch.voices);
    Noise noise(request.seed);
    std::vector<Oscillator> saws;
    std::vector<double> ratio, gainLeft, gainRight;
    for (int v = 0; v < voices; ++v) {
        // Spreads the voices evenly from -1 to 1, so five voices sit at -1, -0.5, 0, 0.5 and 1. A
        // lone voice stays in the centre, which also avoids dividing by zero.
        double spread = voices > 1 ? 2.0 * v / (voices - 1) - 1.0 : 0.0;
        saws.emplace_back(noise.uniform());
        ratio.push_back(centsToRatio(patch.detune * spread));
        double l = 1.0, r = 1.0;
        equalPowerPan(patch.width * spread, l, r);
        // Voices at different pitches add in power rather than amplitude, so the square root keeps
        // the level about even as voices are added. Four voices each play at half gain.
        gainLeft.push_back(l / std::sqrt(double(voices)));
        gainRight.push_back(r / std::sqrt(double(voices)));
    }
    StateVariableFilter filterLeft, filterRight;
    out.reset(noteLength(request), rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        if (i % kControlInterval == 0) {
            // The sway runs on song time so every note of a chord moves together.
            double songTime = double(request.start + int64_t(i)) / rate;
            // The sway moves the cutoff between 0.88 and 1.12 times its automated value, over a
            // cycle of about 11 seconds.
            double cutoff =
                request.cutoffAt(int64_t(i)) * (1.0 + 0.12 * std::sin(2.0 * M_PI * kPadDriftHz * songTime));
            filterLeft.setup(cutoff, patch.resonance, rate);
            filterRight.setup(cutoff, patch.resonance, rate);
        }
        double left = 0.0, right = 0.0;
        for (int v = 0; v < voices; ++v) {
            double s = saws[size_t(v)].saw(request.frequency * ratio[size_t(v)], rate);
            left += s * gainLeft[size_t(v)];
            right += s * gainRight[size_t(v)];
        }
        filterLeft.process(left);
        filterRight.process(right);
        double amp = adsr(t, request.gateSeconds, patch.attack, 1.0, 1.0, patch.release);
        out.set(i, filterLeft.low() * amp, filterRight.low() * amp);
    }
}

void renderPluck(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double f = request.frequency;
    Noise noise(request.seed);
    Oscillator saw(noise.uniform()), square(noise.uniform());
    StateVariableFilter filter;
    out.reset(noteLength(request), rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        if (i % kControlInterval == 0) {
            double cutoff =
                request.cutoffAt(int64_t(i)) * std::pow(2.0, patch.envmod * std::exp(-t / patch.decay));
            filter.setup(cutoff, patch.resonance, rate);
        }
        // patch.square crossfades the two waves: 0 is all saw, 1 is all square, and 0.25 mixes 75%
        // saw with 25% square.
        filter.process((1.0 - patch.square) * saw.saw(f, rate) + patch.square * square.square(f, rate));
        double amp =
            adsr(t, request.gateSeconds, patch.attack, patch.decay * 3.0, patch.sustain, patch.release);
        out.setMono(i, filter.low() * amp);
    }
}

void renderLead(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double f = request.frequency;
    Noise noise(request.seed);
    Oscillator sawLeft(noise.uniform()), sawRight(noise.uniform()), sub(noise.uniform());
    StateVariableFilter filterLeft, filterRight;
    const double up = centsToRatio(patch.detune), down = centsToRatio(-patch.detune);
    double panLl = 1.0, panLr = 1.0, panRl = 1.0, panRr = 1.0;
    // The two saws get mirrored pan positions. The capital letter in each gain names the saw and
    // the small one the output channel, so panLr is how much of the left saw reaches the right
    // side.
    equalPowerPan(-patch.width, panLl, panLr);
    equalPowerPan(patch.width, panRl, panRr);
    out.reset(noteLength(request), rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        if (i % kControlInterval == 0) {
            double cutoff =
                request.cutoffAt(int64_t(i)) * std::pow(2.0, patch.envmod * std::exp(-t / patch.decay));
            filterLeft.setup(cutoff, patch.resonance, rate);
            // The right filter sits 3% higher, for example 1030 Hz against 1000 Hz, so the
            // channels differ a little even when width is 0.
            filterRight.setup(cutoff * 1.03, patch.resonance, rate);
        }
        // Vibrato fades in after the attack so short notes stay straight.
        double depth = patch.vibrato * std::clamp((t - 0.18) / 0.3, 0.0, 1.0);
        // depth is in cents, so the pitch swings equally far up and down in musical terms. It is 0
        // until 0.18 s, half of patch.vibrato at 0.33 s and all of it from 0.48 s.
        double bent = f * centsToRatio(depth * std::sin(2.0 * M_PI * kVibratoHz * t));
        double a = 0.5 * sawLeft.saw(bent * up, rate);
        double b = 0.5 * sawRight.saw(bent * down, rate);
        // The square runs an octave below the note and enters both filters at the same level,
        // which keeps it in the centre whatever the width.
        double low = patch.square * 0.5 * sub.square(bent * 0.5, rate);
        filterLeft.process(a * panLl + b * panRl + low);
        filterRight.process(a * panLr + b * panRr + low);
        double amp = adsr(t, request.gateSeconds, patch.attack, patch.decay, patch.sustain, patch.release);
        out.set(i, filterLeft.low() * amp, filterRight.low() * amp);
    }
}

} // namespace songsynth

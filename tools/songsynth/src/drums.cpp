// Synthesised percussion: kick, snare, clap, hats, crash, riser and a sub boom. Every hit starts
// from silence with a sub-millisecond ramp and ends on silence, so hits never click when they
// overlap or are cut short.
#include "dsp.h"
#include "voice.h"

namespace songsynth {

namespace {

// Multiplied by the patch's `tone`, which is a plain factor for hats and crash but a frequency in
// hertz for kick, snare and boom. At tone 1 the partials run from 205.3 to about 800 Hz.
constexpr double kHatBaseHz = 205.3;
// Inharmonic square partials, in the classic analogue cymbal ratios.
constexpr double kMetalRatios[6] = {1.0, 1.4827, 1.8003, 2.5461, 2.6303, 3.8967};

// Linear rise from 0 at t = 0, so the first sample is silent: 0.2 ms into a 0.8 ms ramp gives
// 0.25.
double ramp(double t, double seconds) {
    return t < seconds ? t / seconds : 1.0;
}

// Six square oscillators averaged into one metallic tone. The constructor draws six values from
// the caller's noise for the starting phases, so constructing it earlier or later in a voice
// changes the noise that follows.
class Metal {
public:
    explicit Metal(Noise& noise) {
        for (Oscillator& osc : partials_) osc = Oscillator(noise.uniform());
    }
    double next(double baseHz, double sampleRate) {
        double sum = 0.0;
        for (int i = 0; i < 6; ++i) sum += partials_[i].square(baseHz * kMetalRatios[i], sampleRate);
        return sum / 6.0;
    }

private:
    Oscillator partials_[6];
};

} // namespace

void renderKick(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double length = patch.decay * 3.5 + 0.03;
    Noise noise(request.seed);
    Oscillator body;
    // Dividing by this makes an input of 1 come out as 1 at any drive, so drive changes the shape
    // more than the peak. Drive must not be 0, which would give 0 / 0.
    const double driveNorm = std::tanh(patch.drive);
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        // The pitch starts at 3.2 times `tone` and falls with a 32 ms time constant. For a tone of
        // 50 Hz that is 160 Hz at the start and about 90 Hz after 32 ms.
        double frequency = patch.tone * (1.0 + 2.2 * std::exp(-t / 0.032));
        double amp = ramp(t, 0.0008) * std::exp(-t / patch.decay) * tailFade(t, length, 0.02);
        // The click has its own 2.5 ms decay, so a longer patch decay stretches the body but not
        // the click.
        double click = noise.bipolar() * ramp(t, 0.0003) * std::exp(-t / 0.0025) * 0.18;
        double x = body.sine(frequency, rate) * amp + click;
        // Body and click are summed before the saturation, so a loud body squashes the click as
        // well.
        out.setMono(i, std::tanh(patch.drive * x) / driveNorm);
    }
}

void renderSnare(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double length = patch.decay * 5.0 + 0.03;
    Noise noise(request.seed);
    Oscillator body;
    StateVariableFilter highPass;
    highPass.setup(patch.cutoff, 0.1, rate);
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        // The drum tone starts at 1.6 times its pitch and dies with a fixed 55 ms constant; the
        // patch's decay shapes only the rattle.
        double tone = body.sine(patch.tone * (1.0 + 0.6 * std::exp(-t / 0.015)), rate) * std::exp(-t / 0.055);
        // process() advances the filter, and high() then reads the result for this sample, so the
        // order matters.
        highPass.process(noise.bipolar());
        double rattle = highPass.high() * std::exp(-t / patch.decay);
        out.setMono(i, (0.55 * tone + 0.9 * rattle) * ramp(t, 0.0005) * tailFade(t, length, 0.015));
    }
}

void renderClap(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double tailStart = 0.026;
    const double length = tailStart + patch.decay * 5.0;
    // Three short bursts 9 ms apart imitate several hands. Each has fallen to about a tenth,
    // exp(-9/4), when the next begins.
    const double bursts[3] = {0.0, 0.009, 0.018};
    Noise noise(request.seed);
    StateVariableFilter bandLeft, bandRight;
    bandLeft.setup(patch.cutoff, 0.4, rate);
    // Tuning the right band 8 percent higher gives the two sides a different colour.
    bandRight.setup(patch.cutoff * 1.08, 0.4, rate);
    const double shared = 1.0 - 0.5 * patch.width;
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        double env = 0.0;
        for (double start : bursts) {
            if (t >= start) env += ramp(t - start, 0.0003) * std::exp(-(t - start) / 0.004);
        }
        // The tail enters 8 ms after the last burst, when that has dropped to exp(-2), about 0.14,
        // and it alone follows the patch's decay.
        if (t >= tailStart)
            env += 0.8 * ramp(t - tailStart, 0.0005) * std::exp(-(t - tailStart) / patch.decay);
        double a = noise.bipolar(), b = noise.bipolar();
        bandLeft.process(shared * a + (1.0 - shared) * b);
        bandRight.process(shared * b + (1.0 - shared) * a);
        double fade = env * tailFade(t, length, 0.015) * 6.0;
        out.set(i, bandLeft.band() * fade, bandRight.band() * fade);
    }
}

void renderHat(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    // Seven decay times bring the exponential below 0.001 by the end.
    const double length = patch.decay * 7.0 + 0.005;
    Noise noise(request.seed);
    Metal metal(noise);
    StateVariableFilter highPass;
    highPass.setup(patch.cutoff, 0.2, rate);
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        highPass.process(0.55 * metal.next(kHatBaseHz * patch.tone, rate) + 0.45 * noise.bipolar());
        double amp = ramp(t, 0.0003) * std::exp(-t / patch.decay) * tailFade(t, length, 0.005);
        out.setMono(i, 2.0 * highPass.high() * amp);
    }
}

void renderCrash(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double length = patch.decay * 5.0 + 0.05;
    Noise noise(request.seed);
    Metal metal(noise);
    StateVariableFilter highLeft, highRight;
    highLeft.setup(patch.cutoff, 0.15, rate);
    highRight.setup(patch.cutoff * 0.93, 0.15, rate);
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        // The metallic ring is computed once and fed to both sides, while each filter gets its own
        // noise draw below. The ring is thus common to both channels and the hiss spreads between
        // them.
        double ring = 0.5 * metal.next(kHatBaseHz * patch.tone, rate);
        highLeft.process(ring + 0.7 * noise.bipolar());
        highRight.process(ring + 0.7 * noise.bipolar());
        // Two decays at once: 40 percent of the level drops within a fixed 80 ms for the initial
        // splash, and the other 60 percent follows the patch.
        double amp = ramp(t, 0.001) * (0.6 * std::exp(-t / patch.decay) + 0.4 * std::exp(-t / 0.08)) *
                     tailFade(t, length, 0.05);
        out.set(i, highLeft.high() * amp, highRight.high() * amp);
    }
}

// Band-passed noise whose centre climbs `envmod` octaves from `cutoff` over the held note,
// with a faint rising tone under it: the classic lift into a drop.
void renderRiser(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    // The minimum keeps the division by `gate` valid for very short notes.
    const double gate = std::max(request.gateSeconds, 0.05);
    const double length = gate + patch.release;
    Noise noise(request.seed);
    Oscillator tone;
    StateVariableFilter bandLeft, bandRight;
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        // Progress through the held note; it stays at 1 during the release, so pitch and filter
        // remain at their top.
        double x = std::min(t / gate, 1.0);
        // Retuning every 32 frames saves work on the power and filter setup. Frame 0 is included,
        // so the filters are set before their first use.
        if (i % 32 == 0) {
            // With a cutoff of 400 Hz and envmod 4, the centre is 1600 Hz halfway and 6400 Hz at
            // the end.
            double centre = patch.cutoff * std::pow(2.0, patch.envmod * x);
            bandLeft.setup(centre, 0.5, rate);
            bandRight.setup(centre * 1.05, 0.5, rate);
        }
        bandLeft.process(noise.bipolar());
        bandRight.process(noise.bipolar());
        // Squaring holds the swell back: halfway through, the level is only a quarter.
        double level = x * x;
        if (t > gate) {
            double fall = 1.0 - (t - gate) / patch.release;
            // The clamp matters because squaring a negative `fall` would make the sound rise
            // again.
            level *= fall > 0.0 ? fall * fall : 0.0;
        }
        // Climbs three octaves, from 110 to 880 Hz, independently of the patch's cutoff.
        double sweep = 0.25 * tone.sine(110.0 * std::pow(2.0, 3.0 * x), rate);
        out.set(i, (1.6 * bandLeft.band() + sweep) * level, (1.6 * bandRight.band() + sweep) * level);
    }
}

// A sub-bass thump that falls to `tone` Hz: weight under crashes and the final hit.
void renderBoom(const VoiceRequest& request, VoiceBuffer& out) {
    const Patch& patch = *request.patch;
    const double rate = request.sampleRate;
    const double length = patch.decay * 4.0 + 0.05;
    // No noise is used, so the request's seed has no effect on this voice.
    Oscillator body;
    const double driveNorm = std::tanh(patch.drive);
    out.reset(length, rate);
    for (size_t i = 0; i < out.frames(); ++i) {
        double t = double(i) / rate;
        // The drop is a fixed 70 Hz on top of `tone`, not a ratio as in the kick: a tone of 40
        // starts at 110 Hz and is near 66 Hz after 0.1 s.
        double frequency = patch.tone + 70.0 * std::exp(-t / 0.1);
        double amp = ramp(t, 0.002) * std::exp(-t / patch.decay) * tailFade(t, length, 0.03);
        // The envelope is applied inside the saturation, so the sound is driven hardest at its
        // peak and turns into a plain sine as it fades.
        out.setMono(i, std::tanh(patch.drive * body.sine(frequency, rate) * amp) / driveNorm);
    }
}

} // namespace songsynth

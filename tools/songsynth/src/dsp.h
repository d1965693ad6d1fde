// Small sound-making building blocks shared by the instruments and the effects: a seeded noise
// source, band-limited oscillators, a state-variable filter, biquads and envelope shapes.
// Everything is deterministic: the same seed and inputs give the same samples on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace songsynth {

// xorshift64*: fast, seedable, and unlike <random>'s distributions the same on every library.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed ? seed : 0x2545F4914F6CDD1Dull) {}
    uint64_t nextBits() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(nextBits() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }                                 // [-1, 1)

private:
    uint64_t state_;
};

// Polynomial band-limited step: removes most of the aliasing a naive saw or square would fold back.
inline double polyBlep(double phase, double increment) {
    if (phase < increment) {
        double x = phase / increment;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - increment) {
        double x = (phase - 1.0) / increment;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : phase_(phase) {}
    // Each call returns one sample at the given frequency and advances the phase.
    double saw(double frequency, double sampleRate) {
        double increment = std::min(frequency / sampleRate, 0.45);
        double value = 2.0 * phase_ - 1.0 - polyBlep(phase_, increment);
        advance(increment);
        return value;
    }
    double square(double frequency, double sampleRate) {
        double increment = std::min(frequency / sampleRate, 0.45);
        double value = phase_ < 0.5 ? 1.0 : -1.0;
        value += polyBlep(phase_, increment);
        value -= polyBlep(std::fmod(phase_ + 0.5, 1.0), increment);
        advance(increment);
        return value;
    }
    double sine(double frequency, double sampleRate) {
        double value = std::sin(2.0 * M_PI * phase_);
        advance(frequency / sampleRate);
        return value;
    }

private:
    void advance(double increment) {
        phase_ += increment;
        phase_ -= std::floor(phase_);
    }
    double phase_;
};

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class StateVariableFilter {
public:
    void setup(double cutoff, double resonance, double sampleRate) {
        cutoff = std::fmin(std::fmax(cutoff, 20.0), 0.45 * sampleRate);
        g_ = std::tan(M_PI * cutoff / sampleRate);
        k_ = 2.0 - 2.0 * resonance;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    void process(double input) {
        double v3 = input - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        low_ = v2;
        band_ = v1;
        high_ = input - k_ * v1 - v2;
    }
    double low() const { return low_; }
    double band() const { return band_; }
    double high() const { return high_; }

private:
    double g_ = 0.0, k_ = 2.0, a1_ = 1.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
    double low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

// Direct-form-I biquad for fixed filters (master high-pass, loudness weighting).
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    static Biquad highPass(double cutoff, double q, double sampleRate) {
        double w = 2.0 * M_PI * cutoff / sampleRate;
        double alpha = std::sin(w) / (2.0 * q);
        double cosw = std::cos(w);
        double a0 = 1.0 + alpha;
        Biquad f;
        f.b0 = (1.0 + cosw) / 2.0 / a0;
        f.b1 = -(1.0 + cosw) / a0;
        f.b2 = f.b0;
        f.a1 = -2.0 * cosw / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
};

// One-pole low-pass for damping in feedback loops and smoothing.
class OnePole {
public:
    void setup(double cutoff, double sampleRate) {
        coefficient_ = 1.0 - std::exp(-2.0 * M_PI * cutoff / sampleRate);
    }
    double process(double input) {
        state_ += coefficient_ * (input - state_);
        return state_;
    }

private:
    double coefficient_ = 1.0;
    double state_ = 0.0;
};

// Attack-decay-sustain-release level at `time` seconds into a note held for `gate` seconds.
// The attack is linear, decay exponential, and the release an eased curve that lands exactly on 0.
inline double adsr(double time, double gate, double attack, double decay, double sustain, double release) {
    auto held = [&](double t) {
        if (t < attack) return t / attack;
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / std::fmax(decay, 1e-4));
    };
    if (time < gate) return held(time);
    double x = (time - gate) / release;
    if (x >= 1.0) return 0.0;
    double fall = 1.0 - x;
    return held(gate) * fall * fall;
}

// A ramp from 1 to 0 over the last `fade` seconds before `length`: makes one-shots end on silence.
inline double tailFade(double time, double length, double fade) {
    double left = length - time;
    if (left >= fade) return 1.0;
    return left <= 0.0 ? 0.0 : left / fade;
}

// Equal-power pan gains, scaled so the centre passes at unit gain on both sides.
inline void equalPowerPan(double pan, double& left, double& right) {
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * M_PI / 4.0;
    left = std::cos(angle) * M_SQRT2;
    right = std::sin(angle) * M_SQRT2;
}

inline double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
inline double gainToDb(double gain) {
    return 20.0 * std::log10(std::fmax(gain, 1e-12));
}

} // namespace songsynth

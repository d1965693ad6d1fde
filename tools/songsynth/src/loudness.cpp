// K-weighting is a high shelf (+4 dB above about 1.7 kHz, the head's acoustic effect) followed by
// a high-pass near 38 Hz; both are derived here for any sample rate from their analogue prototypes.
#include "loudness.h"

#include "dsp.h"

#include <vector>

namespace songsynth {

namespace {

// Filters each channel through the shelf and then the low cut, collects squared samples per hop,
// and joins hops into overlapping blocks. The blocks are averaged twice, first past the absolute
// gate and then past a gate set from that first mean. Averages are taken on power, and only
// comparisons and the result use LUFS. Filters and sums are created afresh in each call, so
// measurements don't affect one another.
constexpr double kBlockSeconds = 0.4;
constexpr double kHopSeconds = 0.1;
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;
constexpr double kLoudnessOffset = -0.691;

// The coefficients give a gain of 1 at DC and vh, about 1.58, at the Nyquist frequency; vb shapes
// the step between them.
Biquad makeShelf(double sampleRate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / sampleRate);
    double vh = std::pow(10.0, gainDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// The numerator sums to zero, which removes DC. It is not divided by a0, so the gain at the top is
// a0 itself, about 1.005 at 44.1 kHz.
Biquad makeLowCut(double sampleRate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(M_PI * f0 / sampleRate);
    double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// The floor keeps the logarithm finite for digital silence, which comes out near -300.7.
double loudnessOfPower(double power) {
    return kLoudnessOffset + 10.0 * std::log10(std::fmax(power, 1e-30));
}

} // namespace

double measureLoudness(const float* left, const float* right, size_t frames, double sampleRate) {
    const size_t hop = size_t(kHopSeconds * sampleRate);
    const size_t hopsPerBlock = size_t(std::lround(kBlockSeconds / kHopSeconds));
    // Sum of K-weighted squares over each 100 ms hop, both channels added (each weighs 1.0).
    std::vector<double> hopPower;
    // Each channel needs its own pair, since a Biquad carries the history of its signal.
    Biquad shelf[2] = {makeShelf(sampleRate), makeShelf(sampleRate)};
    Biquad lowCut[2] = {makeLowCut(sampleRate), makeLowCut(sampleRate)};
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double l = lowCut[0].process(shelf[0].process(left[i]));
        double r = lowCut[1].process(shelf[1].process(right[i]));
        sum += l * l + r * r;
        // A last hop that isn't full is never pushed, so up to 100 ms at the end goes unmeasured.
        if ((i + 1) % hop == 0) {
            hopPower.push_back(sum);
            sum = 0.0;
        }
    }
    std::vector<double> blockPower;
    // Blocks start one hop apart, so 7 hops give 4 blocks. Adding on the left side avoids unsigned
    // wrap-around when there are fewer than 4 hops.
    for (size_t b = 0; b + hopsPerBlock <= hopPower.size(); ++b) {
        double block = 0.0;
        for (size_t h = 0; h < hopsPerBlock; ++h) block += hopPower[b + h];
        blockPower.push_back(block / double(hop * hopsPerBlock));
    }
    auto gatedMean = [&](double gateLufs, double& mean) {
        double total = 0.0;
        size_t count = 0;
        for (double power : blockPower) {
            if (loudnessOfPower(power) > gateLufs) {
                total += power;
                ++count;
            }
        }
        mean = count ? total / double(count) : 0.0;
        return count > 0;
    };
    double mean = 0.0;
    if (!gatedMean(kAbsoluteGateLufs, mean)) return kAbsoluteGateLufs;
    double relativeGate = loudnessOfPower(mean) + kRelativeGateLu;
    // The relative gate may only raise the threshold: a first mean of -20 gives -30, but -65 would
    // give -75, so -70 is kept.
    if (!gatedMean(std::fmax(relativeGate, kAbsoluteGateLufs), mean)) return kAbsoluteGateLufs;
    return loudnessOfPower(mean);
}

} // namespace songsynth

// The limiter works on the whole song at once: the gain each sample needs is spread by a sliding
// minimum and a box average of the same width, so reduction starts before a peak and the result is
// still never above what any nearby peak needs. Loudness is matched by measuring after limiting.
#include "mastering.h"

#include "dsp.h"
#include "loudness.h"

#include <deque>

namespace songsynth {

namespace {

constexpr double kHighPassHz = 20.0;
constexpr double kLookAheadSeconds = 0.0025;
constexpr double kReleaseSeconds = 0.08;
constexpr double kFadeInSeconds = 0.003;
constexpr int kLoudnessPasses = 4;

void removeSubsonic(std::vector<float>& channel, double sampleRate) {
    Biquad filter = Biquad::highPass(kHighPassHz, M_SQRT1_2, sampleRate);
    for (float& sample : channel) sample = float(filter.process(sample));
}

// Minimum of `values` over [i - radius, i + radius] for every i.
std::vector<double> slidingMinimum(const std::vector<double>& values, size_t radius) {
    std::vector<double> result(values.size());
    std::deque<size_t> window; // indices whose values increase from front to back
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        size_t last = std::min(values.size() - 1, i + radius);
        for (; next <= last; ++next) {
            while (!window.empty() && values[window.back()] >= values[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() + radius < i) window.pop_front();
        result[i] = values[window.front()];
    }
    return result;
}

// Mean over [i - radius, i + radius], treating positions outside as unity gain.
std::vector<double> centredAverage(const std::vector<double>& values, size_t radius) {
    std::vector<double> result(values.size());
    const double width = double(2 * radius + 1);
    auto at = [&](long long i) { return (i < 0 || i >= (long long)values.size()) ? 1.0 : values[size_t(i)]; };
    double sum = 0.0;
    for (long long i = -(long long)radius; i <= (long long)radius; ++i) sum += at(i);
    for (size_t i = 0; i < values.size(); ++i) {
        result[i] = sum / width;
        sum += at((long long)(i + radius + 1)) - at((long long)i - (long long)radius);
    }
    return result;
}

void applyFades(std::vector<float>& left, std::vector<float>& right, const MasterSettings& settings) {
    const size_t frames = left.size();
    const size_t fadeIn = std::min(frames, size_t(kFadeInSeconds * settings.sampleRate));
    for (size_t i = 0; i < fadeIn; ++i) {
        float g = float(double(i) / double(fadeIn));
        left[i] *= g;
        right[i] *= g;
    }
    const size_t fadeOut = std::min(frames, size_t(settings.fadeOutSeconds * settings.sampleRate));
    for (size_t k = 0; k < fadeOut; ++k) {
        size_t i = frames - fadeOut + k;
        float g = float(0.5 * (1.0 + std::cos(M_PI * double(k + 1) / double(fadeOut))));
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace

double limitPeaks(std::vector<float>& left, std::vector<float>& right, double gain, double ceiling,
                  double sampleRate) {
    const size_t frames = left.size();
    const size_t radius = size_t(kLookAheadSeconds * sampleRate);
    std::vector<double> needed(frames);
    for (size_t i = 0; i < frames; ++i) {
        double peak = std::fmax(std::fabs(left[i]), std::fabs(right[i])) * gain;
        needed[i] = peak > ceiling ? ceiling / peak : 1.0;
    }
    std::vector<double> held = slidingMinimum(needed, radius);
    // Instant drop, exponential recovery: the release never lifts gain above what is needed.
    const double recovery = 1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate));
    double level = 1.0;
    for (double& value : held) {
        level = std::fmin(value, level + (1.0 - level) * recovery);
        value = level;
    }
    std::vector<double> smooth = centredAverage(held, radius);
    double deepest = 1.0;
    for (size_t i = 0; i < frames; ++i) {
        double g = gain * smooth[i];
        // The box average of values that are each at most needed[i] cannot exceed it; the clamp
        // only absorbs float rounding.
        left[i] = float(std::fmax(-ceiling, std::fmin(ceiling, left[i] * g)));
        right[i] = float(std::fmax(-ceiling, std::fmin(ceiling, right[i] * g)));
        deepest = std::fmin(deepest, smooth[i]);
    }
    return deepest < 1.0 ? -gainToDb(deepest) : 0.0;
}

MasterReport masterMix(std::vector<float>& left, std::vector<float>& right, const MasterSettings& settings) {
    MasterReport report;
    const double rate = settings.sampleRate;
    removeSubsonic(left, rate);
    removeSubsonic(right, rate);
    const double ceiling = dbToGain(settings.ceilingDb);
    if (settings.normalise) {
        double measured = measureLoudness(left.data(), right.data(), left.size(), rate);
        report.gainDb = settings.loudnessLufs - measured;
        // Limiting lowers loudness a little, so the gain is corrected against the limited result.
        for (int pass = 0; pass < kLoudnessPasses; ++pass) {
            std::vector<float> trialLeft = left, trialRight = right;
            limitPeaks(trialLeft, trialRight, dbToGain(report.gainDb), ceiling, rate);
            double achieved = measureLoudness(trialLeft.data(), trialRight.data(), trialLeft.size(), rate);
            report.gainDb += settings.loudnessLufs - achieved;
        }
        report.limiterReductionDb = limitPeaks(left, right, dbToGain(report.gainDb), ceiling, rate);
    } else {
        report.limiterReductionDb = limitPeaks(left, right, 1.0, ceiling, rate);
    }
    applyFades(left, right, settings);

    double peak = 0.0, sumLeft = 0.0, sumRight = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
        sumLeft += left[i];
        sumRight += right[i];
    }
    report.peakDb = gainToDb(peak);
    double frames = double(std::max<size_t>(1, left.size()));
    report.dcOffset = std::fmax(std::fabs(sumLeft / frames), std::fabs(sumRight / frames));
    report.loudnessLufs = measureLoudness(left.data(), right.data(), left.size(), rate);
    return report;
}

} // namespace songsynth

// Reverb: eight damped combs into four allpasses per side, sides offset for width (Schroeder and
// Moorer's design as popularised by Freeverb). Delay: two lines crossing over, so echoes alternate.
#include "effects.h"

#include "dsp.h"

#include <array>

namespace songsynth {

namespace {

// Turns a mono send into wet stereo that is added onto the caller's left and right buffers, which
// must be at least as long as the send. The reverb path cuts the lows, waits out a pre-delay, then
// feeds the same signal to two ReverbSide banks with different buffer lengths. The delay path runs
// two lines that feed each other. All filter and buffer state is local to one call, so a call
// starts from silence, and a tail still ringing at the end of the send is cut there.
constexpr double kReferenceRate = 44100.0;
// Lengths in samples at kReferenceRate, scaled in ReverbSide::setup so the delay times stay the
// same at other rates. At 48 kHz, 1116 becomes int(1116 * 1.0884) = 1214.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr double kReverbInputGain = 0.015;
constexpr double kReverbOutputGain = 3.0;
constexpr double kPreDelaySeconds = 0.02;
constexpr double kReverbLowCutHz = 200.0;
constexpr double kDelayLowCutHz = 250.0;
constexpr double kDelayDampHz = 4000.0;

class Comb {
public:
    // Must run before process, which indexes the buffer without checking for empty; length has to
    // be at least 1.
    void setup(int length, double feedback, double damp) {
        buffer_.assign(size_t(length), 0.0f);
        feedback_ = feedback;
        damp_ = damp;
    }
    double process(double input) {
        double output = buffer_[index_];
        // A one-pole low-pass inside the loop: every trip round loses more treble, while low
        // frequencies decay by feedback_ alone. A damp of 0 passes the output unchanged.
        store_ = output * (1.0 - damp_) + store_ * damp_;
        buffer_[index_] = float(input + store_ * feedback_);
        if (++index_ == buffer_.size()) index_ = 0;
        return output;
    }

private:
    std::vector<float> buffer_;
    size_t index_ = 0;
    double feedback_ = 0.0, damp_ = 0.0, store_ = 0.0;
};

class Allpass {
public:
    void setup(int length) { buffer_.assign(size_t(length), 0.0f); }
    // A single 1.0 comes out as -1 at once, then 1, 0.5, 0.25 and so on, one buffer length apart,
    // which thickens the combs' echoes.
    double process(double input) {
        double delayed = buffer_[index_];
        buffer_[index_] = float(input + delayed * 0.5);
        if (++index_ == buffer_.size()) index_ = 0;
        return delayed - input;
    }

private:
    std::vector<float> buffer_;
    size_t index_ = 0;
};

struct ReverbSide {
    std::array<Comb, 8> combs;
    std::array<Allpass, 4> allpasses;

    void setup(int spread, double feedback, double damp, double scale) {
        for (int i = 0; i < 8; ++i)
            combs[size_t(i)].setup(int((kCombTuning[i] + spread) * scale), feedback, damp);
        for (int i = 0; i < 4; ++i) allpasses[size_t(i)].setup(int((kAllpassTuning[i] + spread) * scale));
    }
    double process(double input) {
        double sum = 0.0;
        // The combs run in parallel on the same input, and their sum then passes through the
        // allpasses in series.
        for (Comb& comb : combs) sum += comb.process(input);
        for (Allpass& allpass : allpasses) sum = allpass.process(sum);
        return sum;
    }
};

} // namespace

void addReverb(const std::vector<float>& send, const ReverbSettings& settings, double sampleRate,
               std::vector<float>& left, std::vector<float>& right) {
    const double scale = sampleRate / kReferenceRate;
    // Maps room 0..1 to 0.7..0.98, staying below 1 so the comb loops die away. The default 0.8
    // gives 0.924.
    const double feedback = settings.room * 0.28 + 0.7;
    const double damp = settings.damp * 0.4;
    ReverbSide sideLeft, sideRight;
    sideLeft.setup(0, feedback, damp, scale);
    sideRight.setup(kStereoSpread, feedback, damp, scale);
    std::vector<float> preDelay(size_t(kPreDelaySeconds * sampleRate), 0.0f);
    size_t preIndex = 0;
    OnePole lowCut;
    lowCut.setup(kReverbLowCutHz, sampleRate);
    const double gain = kReverbOutputGain * settings.level;
    for (size_t i = 0; i < send.size(); ++i) {
        // Low end in a reverb only muddies the kick and bass, so it is cut before the tail.
        double input = send[i] - lowCut.process(send[i]);
        // Reading the slot before overwriting it gives a delay of the full buffer, 882 samples at
        // 44.1 kHz.
        double delayed = preDelay[preIndex];
        preDelay[preIndex] = float(input);
        if (++preIndex == preDelay.size()) preIndex = 0;
        delayed *= kReverbInputGain;
        left[i] += float(sideLeft.process(delayed) * gain);
        right[i] += float(sideRight.process(delayed) * gain);
    }
}

void addPingPongDelay(const std::vector<float>& send, const DelaySettings& settings, double sampleRate,
                      std::vector<float>& left, std::vector<float>& right) {
    // At least one sample, so the lines are never empty and index 0 is valid even for a zero delay
    // time.
    const size_t length = size_t(std::max(1.0, std::round(settings.seconds * sampleRate)));
    std::vector<float> lineLeft(length, 0.0f), lineRight(length, 0.0f);
    OnePole lowCut, dampLeft, dampRight;
    lowCut.setup(kDelayLowCutHz, sampleRate);
    dampLeft.setup(kDelayDampHz, sampleRate);
    dampRight.setup(kDelayDampHz, sampleRate);
    size_t index = 0;
    for (size_t i = 0; i < send.size(); ++i) {
        double input = send[i] - lowCut.process(send[i]);
        double echoLeft = lineLeft[index];
        double echoRight = lineRight[index];
        // Input enters the left line only, and each line is fed from the other. With feedback 0.38
        // and damping ignored, an impulse returns left at 1.0, right at 0.38, then left at 0.144.
        // Both echoes are read first because these writes replace their slots.
        lineLeft[index] = float(input + settings.feedback * dampRight.process(echoRight));
        lineRight[index] = float(settings.feedback * dampLeft.process(echoLeft));
        if (++index == length) index = 0;
        left[i] += float(echoLeft * settings.level);
        right[i] += float(echoRight * settings.level);
    }
}

} // namespace songsynth

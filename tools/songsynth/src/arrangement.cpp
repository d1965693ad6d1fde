// Expands each section's plays into note events: patterns loop from the play's first bar, holds
// lengthen notes, chord-relative steps read the chord of the bar they start in.
#include "arrangement.h"

#include "patch.h"

#include <algorithm>
#include <cmath>

namespace songsynth {

namespace {

// Tolerance in bars for positions built by repeated addition. A step meant for bar 4 may come out
// as 3.9999999999; chordAtBar still reads bar 4's chord, and a play ending at bar 4 does not start
// an extra step there.
constexpr double kBarEpsilon = 1e-9;
constexpr double kPumpAttackSeconds = 0.003;
constexpr double kPumpHoldSeconds = 0.012;

// Each stage is reversible in 64-bit wrapping arithmetic, so with one `a`, different values of `b`
// give different results. Neighbouring event indices therefore get distinct, unrelated-looking
// seeds.
uint64_t mixSeed(uint64_t a, uint64_t b) {
    uint64_t z = a + 0x9E3779B97F4A7C15ull * (b + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The chord list restarts with each section and repeats within it. In a section starting at bar 4
// with four chords, bar 9 uses slot (9 - 4) % 4 = 1. The bar must lie in a section with a
// non-empty list that names known chords, because the results are used unchecked.
const Chord& chordAtBar(const Score& score, double bar) {
    int barIndex = int(std::floor(bar + kBarEpsilon));
    const Section* section = score.sectionAtBar(barIndex);
    size_t slot = size_t(barIndex - section->startBar) % section->chordPerBar.size();
    return *score.findChord(section->chordPerBar[slot]);
}

// The pitches one step sounds, in MIDI numbers.
std::vector<double> pitchesOfStep(const Score& score, const Step& step, double bar, int transpose) {
    std::vector<double> pitches;
    // In semitones: one octave up with a transpose of -2 gives +10.
    int shift = 12 * step.octaveShift + transpose;
    // Fixed notes return before the chord lookup, so they do not depend on the section's chords.
    if (step.kind == StepKind::Note) {
        pitches.push_back(step.value + shift);
        return pitches;
    }
    const Chord& chord = chordAtBar(score, bar);
    int count = int(chord.voicingMidi.size());
    switch (step.kind) {
    case StepKind::Root:
        pitches.push_back(chord.rootMidi + shift);
        break;
    case StepKind::Fifth:
        // Seven semitones make a perfect fifth whatever the chord's own voicing contains.
        pitches.push_back(chord.rootMidi + 7 + shift);
        break;
    case StepKind::ChordTone: {
        // Indices past the voicing climb into the next octave, so c5 of a four-note chord is c1+.
        int index = step.value - 1;
        // With four voices, step value 10 gives index 9: voice 9 % 4 = 1, raised by 9 / 4 = 2
        // octaves, or 24 semitones. Step values count from 1.
        pitches.push_back(chord.voicingMidi[size_t(index % count)] + 12 * (index / count) + shift);
        break;
    }
    case StepKind::WholeChord:
        for (int note : chord.voicingMidi) pitches.push_back(note + shift);
        break;
    default:
        break;
    }
    return pitches;
}

void expandPlay(const Score& score, const Section& section, const Play& play, Arrangement& arrangement) {
    const Pattern& pattern = *score.findPattern(play.pattern);
    int instrument = score.findInstrument(play.instrument);
    double from = section.startBar + play.fromBar;
    // Play positions are relative to the section, and a negative toBar means its end. For a
    // section over bars 8 to 16, fromBar 2 with toBar -1 covers 10 to 16, and with toBar 4 covers
    // 10 to 12.
    double to = section.startBar + (play.toBar < 0.0 ? section.endBar - section.startBar : play.toBar);
    // Sixteen steps per bar at speed 2 make a step 1/32 bar, so a 32-step pattern loops every bar.
    double stepBars = 1.0 / (pattern.stepsPerBar * play.speed);
    double loopBars = stepBars * double(pattern.steps.size());

    // Needs a pattern with steps and a positive speed, as the loop advances by loopBars alone.
    for (double loopStart = from; loopStart < to - kBarEpsilon; loopStart += loopBars) {
        for (size_t i = 0; i < pattern.steps.size(); ++i) {
            double bar = loopStart + double(i) * stepBars;
            if (bar >= to - kBarEpsilon) break;
            const Step& step = pattern.steps[i];
            if (step.kind == StepKind::Rest || step.kind == StepKind::Hold) continue;
            // Holds are counted within one pass of the pattern. A note followed by two holds lasts
            // three steps, but a hold opening the pattern does not lengthen the last note of the
            // previous pass.
            size_t held = 1;
            while (i + held < pattern.steps.size() && pattern.steps[i + held].kind == StepKind::Hold) ++held;
            double endBar = std::min(bar + double(held) * stepBars, to);

            NoteEvent event;
            event.instrument = instrument;
            event.start = score.barToSample(bar);
            // Subtracting two converted positions, instead of converting the duration, makes a
            // note end on the very sample where the next one starts, which tieAbuttingNotes looks
            // for. The minimum of 1 keeps very short steps from vanishing.
            event.length = std::max<int64_t>(1, score.barToSample(endBar) - event.start);
            event.velocity = step.velocity;
            // A hit gets the single placeholder pitch 0, so the loop below still emits one event
            // for it.
            std::vector<double> pitches = step.kind == StepKind::Hit
                                              ? std::vector<double>{0.0}
                                              : pitchesOfStep(score, step, bar, play.transpose);
            for (double midi : pitches) {
                event.midi = midi;
                arrangement.events.push_back(event);
            }
        }
    }

    // One segment spans the whole play, rests included, so ramps run from its first bar to its
    // last and do not restart with each pattern loop.
    AutomationSegment segment;
    segment.start = score.barToSample(from);
    segment.end = score.barToSample(to);
    segment.gain = play.gain;
    segment.cutoff = play.cutoff;
    arrangement.automation[size_t(instrument)].add(segment);
}

// Joins notes of one pitch that end exactly where the next begins, so sustained pads keep their
// common tones ringing across bar lines and chord changes instead of re-attacking them.
void tieAbuttingNotes(const Score& score, std::vector<NoteEvent>& events) {
    std::vector<NoteEvent> kept;
    std::vector<NoteEvent> tied;
    for (const NoteEvent& event : events) {
        const Instrument& instrument = score.instruments[size_t(event.instrument)];
        (resolvePatch(instrument).tie != 0.0 ? tied : kept).push_back(event);
    }
    // Puts notes of the same instrument and pitch side by side in time order, so one comparison
    // with the last kept note is enough.
    std::stable_sort(tied.begin(), tied.end(), [](const NoteEvent& a, const NoteEvent& b) {
        if (a.instrument != b.instrument) return a.instrument < b.instrument;
        if (a.midi != b.midi) return a.midi < b.midi;
        return a.start < b.start;
    });
    for (const NoteEvent& event : tied) {
        if (!kept.empty()) {
            NoteEvent& last = kept.back();
            // The last kept note may be an untied one at first. It cannot match, since tying is
            // decided per instrument.
            bool samePitch = last.instrument == event.instrument && last.midi == event.midi;
            if (samePitch && std::llabs(last.start + last.length - event.start) <= 1) {
                // A note at 0 lasting 1000 joined by one at 1000 lasting 500 becomes 0 lasting
                // 1500. It keeps the first note's velocity, and a third abutting note can extend
                // it again.
                last.length = event.start + event.length - last.start;
                continue;
            }
        }
        kept.push_back(event);
    }
    events = std::move(kept);
}

// Each kick ducks the pumped instruments: a few milliseconds down, a short hold, then a cosine
// recovery. The section's depth scales it, so intros can have kicks without pumping.
void buildPumpEnvelope(const Score& score, Arrangement& arrangement) {
    const double rate = score.sampleRate;
    // At 48 kHz the attack is 144 samples and the hold 576.
    const int64_t attack = int64_t(kPumpAttackSeconds * rate);
    const int64_t hold = int64_t(kPumpHoldSeconds * rate);
    const int64_t recovery = int64_t(score.masterParam("pumpbeats") * score.beatSeconds() * rate);
    std::vector<float>& pump = arrangement.pump;
    pump.assign(size_t(arrangement.totalSamples), 0.0f);
    for (const NoteEvent& event : arrangement.events) {
        if (score.instruments[size_t(event.instrument)].kind != "kick") continue;
        int64_t end = std::min(arrangement.totalSamples, event.start + attack + hold + recovery);
        for (int64_t t = event.start; t < end; ++t) {
            int64_t age = t - event.start;
            double level = 1.0;
            if (age < attack) {
                level = double(age) / double(attack);
            } else if (age >= attack + hold) {
                // Runs from 0 to 1 over the recovery, so the level goes from 1 through 0.5 halfway
                // towards 0. With a recovery of 0 the loop ends before this branch, so nothing is
                // divided by zero.
                double x = double(age - attack - hold) / double(recovery);
                level = 0.5 * (1.0 + std::cos(M_PI * x));
            }
            // Overlapping kicks take the deeper duck instead of adding up, which keeps the
            // envelope within 0..1.
            pump[size_t(t)] = std::max(pump[size_t(t)], float(level));
        }
    }
    // Scaling comes last and by position, so a recovery that crosses into the next section takes
    // on that section's depth.
    for (const Section& section : score.sections) {
        int64_t end = std::min(arrangement.totalSamples, score.barToSample(section.endBar));
        for (int64_t t = score.barToSample(section.startBar); t < end; ++t)
            pump[size_t(t)] *= float(section.pump);
    }
}

} // namespace

// `position` is the fraction of the segment passed: sample 250 of 0..1000 gives 0.25, and sample
// 1500 gives 1.0 from the ended segment. Before the first segment the result is null.
const AutomationSegment* Automation::segmentAt(int64_t sample, double& position) const {
    const AutomationSegment* latestEnded = nullptr;
    for (const AutomationSegment& segment : segments_) {
        // The end is exclusive, so abutting segments do not both match, and an empty segment never
        // matches and cannot cause a division by zero.
        if (sample >= segment.start && sample < segment.end) {
            position = double(sample - segment.start) / double(segment.end - segment.start);
            return &segment;
        }
        if (segment.end <= sample && (!latestEnded || segment.end > latestEnded->end)) latestEnded = &segment;
    }
    position = latestEnded ? 1.0 : 0.0;
    return latestEnded;
}

double Automation::gainAt(int64_t sample) const {
    double position = 0.0;
    const AutomationSegment* segment = segmentAt(sample, position);
    // A play that sets no gain yields 1.0 while it is the chosen segment; the value of an earlier
    // play is not carried through it.
    if (!segment || !segment->gain.isSet) return 1.0;
    return segment->gain.from + (segment->gain.to - segment->gain.from) * position;
}

double Automation::cutoffAt(int64_t sample, double fallback) const {
    double position = 0.0;
    const AutomationSegment* segment = segmentAt(sample, position);
    if (!segment || !segment->cutoff.isSet) return fallback;
    // Filter sweeps sound even when they move by equal ratios, not equal hertz.
    return segment->cutoff.from * std::pow(segment->cutoff.to / segment->cutoff.from, position);
}

bool arrangeScore(const Score& score, Arrangement& arrangement, std::string& error) {
    arrangement = Arrangement();
    arrangement.totalSamples = score.totalSamples();
    arrangement.automation.resize(score.instruments.size());
    for (const Section& section : score.sections) {
        for (const Play& play : section.plays) expandPlay(score, section, play, arrangement);
    }
    // Must precede sorting and seeding: tying removes events and leaves them grouped by pitch
    // instead of time.
    tieAbuttingNotes(score, arrangement.events);
    std::stable_sort(arrangement.events.begin(), arrangement.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    // The seed depends on the event's place in the sorted list. The stable sort keeps simultaneous
    // notes in a fixed order, so the same score gives the same seeds, while an inserted note
    // shifts those of the events after it.
    for (size_t i = 0; i < arrangement.events.size(); ++i)
        arrangement.events[i].seed = mixSeed(score.seed, i);
    for (const NoteEvent& event : arrangement.events) {
        if (event.midi < 0.0 || event.midi > 127.0) {
            error = score.fileName + ": a note at sample " + std::to_string(event.start) +
                    " of instrument '" + score.instruments[size_t(event.instrument)].name +
                    "' falls outside MIDI 0..127";
            return false;
        }
    }
    buildPumpEnvelope(score, arrangement);
    return true;
}

} // namespace songsynth

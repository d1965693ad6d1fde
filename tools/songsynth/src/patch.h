// Instrument patches: what each kind is, the settings it takes and the defaults a score may
// override. Only names and numbers live here; the sound of each kind is in drums.cpp and tonal.cpp.
#pragma once

#include "score.h"

#include <string>
#include <vector>

namespace songsynth {

// Every setting of every kind, resolved: the kind's defaults overlaid with the score's values.
// Times are in seconds, cutoff in Hz, detune and vibrato in cents, envmod in octaves.
struct Patch {
    std::string kind;
    double gain = 0.5;
    double pan = 0.0; // -1 left .. 1 right
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 1.0;
    double release = 0.05;
    double cutoff = 2000.0;
    double resonance = 0.1; // 0 .. 0.95
    double envmod = 0.0;
    double detune = 0.0;
    double voices = 1.0;
    double reverb = 0.0; // send amounts
    double delay = 0.0;
    double pump = 0.0;   // how far the sidechain ducks this instrument, 0..1
    double gate = 1.0;   // fraction of the written note length that is held
    double tie = 0.0;    // non-zero: abutting notes of one pitch join into one
    double tone = 0.0;   // pitch of the one-shots: kick and snare Hz, hat and crash partial ratio
    double drive = 1.0;  // saturation amount, 1 = gentle
    double width = 0.0;  // stereo spread of detuned voices, 0..1
    double square = 0.0; // square-wave share (pluck) or sub-octave square (lead)
    double vibrato = 0.0;
};

bool isKnownKind(const std::string& kind);
bool isPitchedKind(const std::string& kind);
bool isKnownInstrumentParam(const std::string& name);
const std::vector<std::string>& knownKinds();

Patch resolvePatch(const Instrument& instrument);

} // namespace songsynth

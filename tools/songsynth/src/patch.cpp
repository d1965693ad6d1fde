// Kind defaults and the resolution of an instrument's score settings into a Patch.
// The defaults are a usable starting sound for each kind, so a score only writes what differs.
#include "patch.h"

#include <algorithm>
#include <map>

namespace songsynth {

namespace {

using ParamTable = std::map<std::string, double>;

// Builds a Patch in layers: the struct's own initial values, then the defaults of the instrument's
// kind, then the score's settings, and last the limits. Both sets of settings go through
// applyParam, which turns a name into a field. Names live in several places that must agree: a
// kind belongs in this table and in knownKinds, plus isPitchedKind if it plays notes, and a
// parameter belongs in paramNames and applyParam. The tables are built on first use and shared by
// later calls.
const std::map<std::string, ParamTable>& kindDefaults() {
    static const std::map<std::string, ParamTable> defaults = {
        {"kick", {{"gain", 0.9}, {"decay", 0.3}, {"tone", 55.0}, {"drive", 1.6}}},
        {"snare", {{"gain", 0.5}, {"decay", 0.14}, {"tone", 185.0}, {"cutoff", 1500.0}}},
        {"clap", {{"gain", 0.5}, {"decay", 0.11}, {"cutoff", 1100.0}, {"width", 0.4}}},
        {"hat", {{"gain", 0.2}, {"decay", 0.045}, {"tone", 1.0}, {"cutoff", 7000.0}}},
        {"crash", {{"gain", 0.3}, {"decay", 0.9}, {"tone", 1.37}, {"cutoff", 4500.0}}},
        {"riser", {{"gain", 0.25}, {"release", 0.08}, {"cutoff", 300.0}, {"envmod", 5.0}}},
        {"boom", {{"gain", 0.5}, {"decay", 0.8}, {"tone", 32.0}, {"drive", 1.3}}},
        {"bass",
         {{"gain", 0.5},
          {"attack", 0.003},
          {"decay", 0.12},
          {"release", 0.04},
          {"cutoff", 500.0},
          {"resonance", 0.25},
          {"envmod", 2.0},
          {"detune", 8.0},
          {"drive", 1.5},
          {"gate", 0.8}}},
        {"pad",
         {{"gain", 0.25},
          {"attack", 0.6},
          {"release", 1.5},
          {"cutoff", 1400.0},
          {"resonance", 0.15},
          {"detune", 12.0},
          {"voices", 5.0},
          {"width", 0.7},
          {"tie", 1.0}}},
        {"pluck",
         {{"gain", 0.25},
          {"attack", 0.002},
          {"decay", 0.15},
          {"release", 0.05},
          {"cutoff", 900.0},
          {"resonance", 0.3},
          {"envmod", 2.5},
          {"sustain", 0.15},
          {"square", 0.5},
          {"gate", 0.9}}},
        {"lead",
         {{"gain", 0.3},
          {"attack", 0.006},
          {"decay", 0.3},
          {"sustain", 0.8},
          {"release", 0.12},
          {"cutoff", 3000.0},
          {"resonance", 0.2},
          {"envmod", 1.0},
          {"detune", 9.0},
          {"width", 0.35},
          {"square", 0.3},
          {"vibrato", 12.0},
          {"gate", 0.92}}},
    };
    return defaults;
}

// Holds the same names as the table in applyParam. A name added only here would be accepted as
// known yet change nothing; one added only there would work but be reported as unknown.
const std::vector<std::string>& paramNames() {
    static const std::vector<std::string> names = {
        "gain",      "pan",    "attack", "decay",  "sustain", "release", "cutoff",
        "resonance", "envmod", "detune", "voices", "reverb",  "delay",   "pump",
        "gate",      "tie",    "tone",   "drive",  "width",   "square",  "vibrato"};
    return names;
}

// The table stores addresses inside the patch passed in, so it is rebuilt on each call and must
// not be made static.
void applyParam(Patch& patch, const std::string& name, double value) {
    std::map<std::string, double*> fields = {
        {"gain", &patch.gain},       {"pan", &patch.pan},
        {"attack", &patch.attack},   {"decay", &patch.decay},
        {"sustain", &patch.sustain}, {"release", &patch.release},
        {"cutoff", &patch.cutoff},   {"resonance", &patch.resonance},
        {"envmod", &patch.envmod},   {"detune", &patch.detune},
        {"voices", &patch.voices},   {"reverb", &patch.reverb},
        {"delay", &patch.delay},     {"pump", &patch.pump},
        {"gate", &patch.gate},       {"tie", &patch.tie},
        {"tone", &patch.tone},       {"drive", &patch.drive},
        {"width", &patch.width},     {"square", &patch.square},
        {"vibrato", &patch.vibrato},
    };
    auto it = fields.find(name);
    // A name that isn't in the table is skipped without any report; isKnownInstrumentParam can
    // test for that beforehand.
    if (it != fields.end()) *it->second = value;
}

} // namespace

// A separate list because the map behind kindDefaults would return its keys alphabetically. It has
// to name the same kinds as that table.
const std::vector<std::string>& knownKinds() {
    static const std::vector<std::string> kinds = {"kick", "snare", "clap", "hat",   "crash", "riser",
                                                   "boom", "bass",  "pad",  "pluck", "lead"};
    return kinds;
}

// The defaults table decides, so a new kind needs an entry there even if it has no defaults of its
// own.
bool isKnownKind(const std::string& kind) {
    return kindDefaults().count(kind) != 0;
}

// Kinds not listed here count as unpitched, including any kind added later.
bool isPitchedKind(const std::string& kind) {
    return kind == "bass" || kind == "pad" || kind == "pluck" || kind == "lead";
}

bool isKnownInstrumentParam(const std::string& name) {
    const auto& names = paramNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

Patch resolvePatch(const Instrument& instrument) {
    Patch patch;
    patch.kind = instrument.kind;
    auto defaults = kindDefaults().find(instrument.kind);
    // An unknown kind isn't an error here; the patch just keeps its initial values.
    if (defaults != kindDefaults().end()) {
        for (const auto& [name, value] : defaults->second) applyParam(patch, name, value);
    }
    // Applied after the defaults so the score wins: a bass that sets only cutoff to 800 replaces
    // the default 500 and keeps its resonance of 0.25.
    for (const auto& [name, value] : instrument.params) applyParam(patch, name, value);
    // The limits come last so they also bind what the score asks for. StateVariableFilter takes
    // its damping as 2 - 2 * resonance, so 0.95 leaves 0.1 where 1 would leave none.
    patch.resonance = std::clamp(patch.resonance, 0.0, 0.95);
    patch.voices = std::clamp(patch.voices, 1.0, 9.0);
    patch.attack = std::max(patch.attack, 0.0015); // a shorter ramp would click
    // Keeps the release above zero, since adsr divides by it.
    patch.release = std::max(patch.release, 0.004);
    return patch;
}

} // namespace songsynth

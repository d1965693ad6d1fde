// Note names and frequencies: "A4" is MIDI 69 at 440 Hz, "C#5" and "Bb3" take one accidental.
// Octaves run from 0 to 9; no microtones, no double accidentals.
#pragma once

#include <string>

namespace songsynth {

// The MIDI number of a note name, or -1 when the text is not one.
int midiFromNoteName(const std::string& name);

// Equal temperament around A4 = 440 Hz; fractional numbers are allowed (glides, detuning).
double frequencyFromMidi(double midi);

} // namespace songsynth

// Note-name parsing and equal-tempered frequencies.
#include "pitch.h"

#include <cmath>

namespace songsynth {

// Turns a letter, one optional accidental and one octave digit into a MIDI number, or -1 for
// anything else, and MIDI numbers into hertz.
int midiFromNoteName(const std::string& name) {
    static const int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int semitone = semitoneOfLetter[name[0] - 'A'];
    size_t pos = 1;
    if (name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9') return -1;
    int octave = name[pos] - '0';
    int midi = 12 * (octave + 1) + semitone;
    // B9 fails here, since 12 * 10 + 11 = 131, while Cb4 passes as 60 - 1 = 59.
    return (midi >= 0 && midi <= 127) ? midi : -1;
}

double frequencyFromMidi(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

} // namespace songsynth

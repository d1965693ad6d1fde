// The song and the audio start-up: the song file read whole into memory, its stream, its tempo, and
// the clock questions every frame asks (where playback is, how long the song is). Rows and beats are
// computed by their users from `bpm` and `rowsPerBeat`.
#pragma once

#include "platform/audio.h"
#include "platform/fsys.h"

#include <cstdint>
#include <string>

// Opens the audio output and checks the audio layer's version; both failures are fatal.
void initAudio();

namespace platform {
// Fatal unless the high 16 bits of `version` are major 2, minor 4.
void checkAudioVersion(uint32_t version);
} // namespace platform

class Song {
public:
    // Reads "data/" + `fileName` and creates its stream; an unreadable or undecodable file is fatal.
    // While the song decodes ahead, only its first frames are checked here; should the rest not decode,
    // length() is fatal in the same words.
    Song(const std::string& fileName, double bpm);
    virtual ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Playback position in seconds; 0 before playback starts, the length once the song has played out.
    double position() const;
    // The song's exact length in seconds.
    double length() const;

    fsys::DataFile file; // the decoder's input; kept for the stream's whole life
    platform::StreamHandle stream = 0;
    double bpm = 0.0;
    int32_t rowsPerBeat = 8;
    double latency = 0.0; // output latency in seconds
};

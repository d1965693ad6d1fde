// The timeline compiler's model: a text timeline of named tracks and keys parsed into sorted key
// lists, and the little-endian track files the demo reads. Depends on nothing but the standard
// library; it never evaluates tracks (the demo does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace timeline {

constexpr int32_t kRowsPerBeat = 8;
constexpr int32_t kBeatsPerBar = 4;
constexpr int32_t kRowsPerBar = kRowsPerBeat * kBeatsPerBar;
// The demo builds "data/sync/trak_" + name + ".track" in a 260-byte buffer.
constexpr size_t kMaxTrackNameChars = 238;

enum KeyType : int8_t { kStep = 0, kLinear = 1, kSmooth = 2, kRamp = 3 };

struct Key {
    int32_t row = 0;
    float value = 0.0f;
    KeyType type = kStep;
    int line = 0; // where the key was written, for error messages
};

struct TrackDef {
    std::string name;
    int line = 0;
    std::vector<Key> keys; // ascending distinct rows after a successful parse
};

struct Timeline {
    std::vector<TrackDef> tracks; // in the order the text declares them
};

// Parses `text`; every problem is appended to `errors` as "<fileName>:<line>: <message>".
// Returns true when there was none.
bool parseTimeline(const std::string& text, const std::string& fileName, Timeline& out,
                   std::vector<std::string>& errors);

// "trak_<name>.track".
std::string trackFileName(const std::string& trackName);
// The bytes of a track file: key count, then row, value and type of each key, little-endian.
std::string encodeTrack(const TrackDef& track);

// Writes one file per track into `directory` (created if missing) and removes the "trak_*.track"
// files there that the timeline no longer has, listing them in `removed`. False with `error` set when
// a file cannot be written or removed.
bool writeTracks(const Timeline& timeline, const std::string& directory, std::vector<std::string>& removed,
                 std::string& error);

} // namespace timeline

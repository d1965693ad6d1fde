// Sync tracks: a named list of keys on the row grid, loaded from a little-endian track file and
// evaluated at a fractional row. Plain records allocated with malloc and freed with free; finding,
// creating and freeing tracks is the track set's job (sync/data.h), writing files the timeline compiler's.
#pragma once

#include <cstdint>

// How a key's value moves on to the next key's.
enum TrackKeyType : int32_t { KEY_STEP = 0, KEY_LINEAR = 1, KEY_SMOOTH = 2, KEY_RAMP = 3 };

struct TrackKey {
    int32_t row;
    float value;
    int32_t type; // a TrackKeyType; governs the segment that starts at this key
};

struct Track {
    char* name;     // owned, compared byte for byte
    TrackKey* keys; // owned, ascending distinct rows; null when there are no keys
    int32_t num_keys;
};

// What sync_read_track_file reports.
enum TrackFileResult : int32_t { TRACK_FILE_LOADED = 0, TRACK_FILE_UNREADABLE = 1, TRACK_FILE_REJECTED = 2 };

// Loads the keys of `path` into `t` in place of any it had. A file that cannot be opened leaves the
// track empty without a word; a malformed file (bad count, short file, unknown type, rows
// out of order) leaves it empty with a warning naming the file.
int sync_read_track_file(Track* t, const char* path);

// Index of the key at `row`, or -1 - (index at which a key for `row` would be inserted).
int sync_key_search(const Track* t, int row);

// The track's value at `row`: held before the first key and after the last, interpolated between.
float sync_track_value(const Track* t, double row);

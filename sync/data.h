// The track set: every track a player has asked for, found by name and loaded from its own file on
// first request ("<base>_<name>.track"). Tracks are never reloaded or removed while the set lives.
#pragma once

#include "sync/track.h"

struct TrackSet {
    char* base;     // owned path prefix of every track file
    Track** tracks; // owned, in order of creation
    int32_t num_tracks;
};

// A new empty set on a copy of `base`.
TrackSet* sync_create_tracks(const char* base);

// Index of the track named `name`, or -1.
int sync_find_track(const TrackSet* d, const char* name);

// Appends a keyless track named `name` and returns its index; the name must not be taken.
int sync_add_track(TrackSet* d, const char* name);

// The track named `name`, created and loaded from its file on the first request (keys or not).
Track* sync_open_track(TrackSet* d, const char* name);

// Frees every track with its name and keys, then the track array. The base and the set stay for the
// owner to free.
void sync_free_tracks(TrackSet* d);

// Fuzz target: sync track files, read through the track set as the player opens them, then evaluated
// around every key. A key's own row must give back its value, and the key search must find it.
#include "fuzz_harness.h"

#include "sync/data.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

constexpr int kCheckedKeys = 64; // enough to cover every segment type and order without slowing down

struct TrackSetDeleter {
    void operator()(TrackSet* set) const {
        sync_free_tracks(set);
        free(set->base);
        free(set);
    }
};

// On a key row the weight is 0, so the value is the key's own unless the step to the next key does
// not fit a float (infinity times zero has no value).
bool valueIsExactOnKey(const Track* track, int i) {
    float here = track->keys[i].value;
    if (!std::isfinite(here)) return false;
    if (i + 1 == track->num_keys) return true;
    float step = track->keys[i + 1].value - here;
    return std::isfinite(step);
}

void checkKeys(const Track* track) {
    for (int i = 0; i < track->num_keys && i < kCheckedKeys; ++i) {
        const TrackKey& key = track->keys[i];
        if (sync_key_search(track, key.row) != i) failProperty("the key search misses a key's own row");
        if (valueIsExactOnKey(track, i) && sync_track_value(track, key.row) != key.value)
            failProperty("a key's own row does not give the key's value");
        sync_track_value(track, double(key.row) - 0.5);
        sync_track_value(track, double(key.row) + 0.25);
    }
    for (double row : {-1e12, -1.0, 0.0, 1e12}) sync_track_value(track, row);
}

} // namespace

void fuzzTrackFile(const uint8_t* data, size_t size) {
    static const std::string base = scratchPath("sync/trak");
    writeScratchFile("sync/trak_fuzz.track", data, size);
    std::unique_ptr<TrackSet, TrackSetDeleter> set(sync_create_tracks(base.c_str()));
    const Track* track = sync_open_track(set.get(), "fuzz");
    if (track->num_keys < 0 || (track->num_keys > 0) != (track->keys != nullptr))
        failProperty("a loaded track's key count does not match its keys");
    checkKeys(track);
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzTrackFile)

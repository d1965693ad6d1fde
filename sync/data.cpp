// Track set: a linear list searched by name. A few dozen tracks are asked for every frame, so a scan
// with a byte-wise comparison is all it needs.
#include "sync/data.h"

#include "app/logger.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The file name is built in a buffer of this size; the timeline compiler limits track names to what
// fits (kMaxTrackNameChars), so a longer name can only come from code, and it is refused below.
static constexpr size_t kMaxTrackPathBytes = 260;

static char* copyString(const char* text) {
    size_t bytes = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(bytes));
    if (!copy) logger->error("Out of memory copying the track name %s", text);
    memcpy(copy, text, bytes);
    return copy;
}

TrackSet* sync_create_tracks(const char* base) {
    TrackSet* d = static_cast<TrackSet*>(malloc(sizeof(TrackSet)));
    if (!d) logger->error("Out of memory creating the track set");
    d->base = copyString(base);
    d->tracks = nullptr;
    d->num_tracks = 0;
    return d;
}

int sync_find_track(const TrackSet* d, const char* name) {
    for (int i = 0; i < d->num_tracks; ++i)
        if (strcmp(d->tracks[i]->name, name) == 0) return i;
    return -1;
}

int sync_add_track(TrackSet* d, const char* name) {
    assert(sync_find_track(d, name) < 0);
    Track** grown = static_cast<Track**>(realloc(d->tracks, sizeof(Track*) * size_t(d->num_tracks + 1)));
    Track* t = static_cast<Track*>(malloc(sizeof(Track)));
    if (!grown || !t) logger->error("Out of memory adding the track %s", name);
    d->tracks = grown;
    t->name = copyString(name);
    t->keys = nullptr;
    t->num_keys = 0;
    d->tracks[d->num_tracks] = t;
    return d->num_tracks++;
}

Track* sync_open_track(TrackSet* d, const char* name) {
    int index = sync_find_track(d, name);
    if (index >= 0) return d->tracks[index];
    index = sync_add_track(d, name); // may move the track array: index it only afterwards
    Track* t = d->tracks[index];
    char path[kMaxTrackPathBytes];
    int length = snprintf(path, sizeof path, "%s_%s.track", d->base, name);
    // A name too long for the buffer would name some other file; the track stays empty instead.
    if (length < 0 || size_t(length) >= sizeof path)
        logger->warning("Track name too long for a file name, the track stays empty: %s", name);
    else
        sync_read_track_file(t, path);
    return t;
}

void sync_free_tracks(TrackSet* d) {
    for (int i = 0; i < d->num_tracks; ++i) {
        free(d->tracks[i]->name);
        free(d->tracks[i]->keys);
        free(d->tracks[i]);
    }
    free(d->tracks);
    d->tracks = nullptr;
    d->num_tracks = 0;
}

// Track file reader: the whole file is read into memory and checked before any key is kept, so a count
// from the file never makes the reader go past the bytes that are there.
#include "sync/track.h"

#include "app/logger.h"
#include "platform/fsys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static constexpr size_t kCountBytes = 4;
static constexpr size_t kKeyBytes = 9; // row (4), value (4), type (1)

static int32_t readInt32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t result;
    memcpy(&result, &v, sizeof result);
    return result;
}

static float readFloat32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float result;
    memcpy(&result, &v, sizeof result);
    return result;
}

// Decodes and checks every key; false (after a warning naming the file) when the file breaks the format.
static bool decodeKeys(const std::vector<uint8_t>& bytes, const char* path, std::vector<TrackKey>& keys) {
    if (bytes.size() < kCountBytes) {
        logger->warning("Rejected track file %s: %u bytes is too short for a key count", path,
                        unsigned(bytes.size()));
        return false;
    }
    int32_t count = readInt32(bytes.data());
    if (count < 0) {
        logger->warning("Rejected track file %s: negative key count %d", path, count);
        return false;
    }
    uint64_t needed = kCountBytes + uint64_t(count) * kKeyBytes;
    if (needed > bytes.size()) {
        logger->warning("Rejected track file %s: %d keys need %llu bytes but the file has %u", path, count,
                        (unsigned long long)needed, unsigned(bytes.size()));
        return false;
    }
    keys.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kCountBytes + size_t(i) * kKeyBytes;
        TrackKey& key = keys[size_t(i)];
        key.row = readInt32(p);
        key.value = readFloat32(p + 4);
        key.type = int8_t(p[8]);
        if (key.type < KEY_STEP || key.type > KEY_RAMP) {
            logger->warning("Rejected track file %s: key %d has type %d, not 0 to 3", path, i, key.type);
            return false;
        }
        if (i > 0 && key.row <= keys[size_t(i) - 1].row) {
            logger->warning("Rejected track file %s: key %d at row %d does not come after row %d", path, i,
                            key.row, keys[size_t(i) - 1].row);
            return false;
        }
    }
    return true;
}

int sync_read_track_file(Track* t, const char* path) {
    free(t->keys);
    t->keys = nullptr;
    t->num_keys = 0;

    // A missing file is an empty track; something there that is not a readable file is worth a word.
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    fsys::ReadResult result = fsys::readWholeFile(path, bytes, size);
    if (result == fsys::ReadResult::CannotOpen) return TRACK_FILE_UNREADABLE;
    if (result != fsys::ReadResult::Ok) {
        logger->warning("Rejected track file %s: not a regular file of at most %lld bytes", path,
                        static_cast<long long>(fsys::kMaxFileBytes));
        return TRACK_FILE_REJECTED;
    }

    std::vector<TrackKey> keys;
    if (!decodeKeys(bytes, path, keys)) return TRACK_FILE_REJECTED;
    if (keys.empty()) return TRACK_FILE_LOADED;
    t->keys = static_cast<TrackKey*>(malloc(keys.size() * sizeof(TrackKey)));
    if (!t->keys) logger->error("Out of memory loading track file %s", path);
    memcpy(t->keys, keys.data(), keys.size() * sizeof(TrackKey));
    t->num_keys = int32_t(keys.size());
    return TRACK_FILE_LOADED;
}

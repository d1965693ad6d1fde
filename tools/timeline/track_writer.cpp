// Track file writer: the little-endian key lists the demo's track reader loads, one file per track,
// and the removal of files the timeline no longer makes.
#include "timeline.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace timeline {

static constexpr const char* kFilePrefix = "trak_";
static constexpr const char* kFileSuffix = ".track";

// Shifting picks the bytes by value, so the output is the same on any host: 0x01020304 is appended
// as 04 03 02 01.
static void putInt32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xffu);
}

std::string trackFileName(const std::string& trackName) {
    return kFilePrefix + trackName + kFileSuffix;
}

// Layout is a 4-byte key count, then 9 bytes per key: row, value bits, one type byte. Two keys
// give 4 + 2 * 9 = 22 bytes; a track without keys is just the zero count.
std::string encodeTrack(const TrackDef& track) {
    std::string bytes;
    putInt32(bytes, uint32_t(int32_t(track.keys.size())));
    for (const Key& key : track.keys) {
        putInt32(bytes, uint32_t(key.row));
        uint32_t bits = 0;
        // Takes the raw bits of the value; a cast to uint32_t would convert the number instead.
        memcpy(&bits, &key.value, sizeof bits);
        putInt32(bytes, bits);
        bytes += char(key.type);
    }
    return bytes;
}

static bool isTrackFileName(const std::string& name) {
    size_t prefix = strlen(kFilePrefix), suffix = strlen(kFileSuffix);
    // The strict length test demands at least one character between prefix and suffix, so the
    // 11-character "trak_.track" is rejected, and it keeps the subtraction below from wrapping.
    return name.size() > prefix + suffix && name.compare(0, prefix, kFilePrefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kFileSuffix) == 0;
}

static bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing first flushes buffered bytes, so the single test below catches a failed open, write
    // or flush.
    out.close();
    if (!out) error = "cannot write " + path.string();
    return bool(out);
}

// Stale files are deleted only after every track has been written, so a failed write removes
// nothing, though tracks written before it stay replaced.
bool writeTracks(const Timeline& timeline, const std::string& directory, std::vector<std::string>& removed,
                 std::string& error) {
    std::error_code code;
    fs::create_directories(directory, code);
    if (code) {
        error = "cannot create " + directory + ": " + code.message();
        return false;
    }
    std::set<std::string> written;
    for (const TrackDef& track : timeline.tracks) {
        std::string name = trackFileName(track.name);
        if (!writeFile(fs::path(directory) / name, encodeTrack(track), error)) return false;
        written.insert(name);
    }
    std::set<std::string> stale; // sorted, so the report reads the same on every run
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, code)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && isTrackFileName(name) && !written.count(name)) stale.insert(name);
    }
    // A failed open of the directory yields an empty loop and shows up only here.
    if (code) {
        error = "cannot list " + directory + ": " + code.message();
        return false;
    }
    for (const std::string& name : stale) {
        // A file that has already vanished returns false with no error code, and that counts as
        // failure too.
        if (!fs::remove(fs::path(directory) / name, code) || code) {
            error = "cannot remove " + (fs::path(directory) / name).string();
            return false;
        }
        // Recorded after the deletion, so on an early return the caller still sees what is gone.
        removed.push_back(name);
    }
    return true;
}

} // namespace timeline

// Timeline lint: set differences between the tracks and the scanned reads, with the places that
// explain each warning.
#include "lint.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace timeline {

// Compares two name-sorted maps, one of tracks and one of first reads, and reports the names that
// do not match up. Tracks are checked first, then reads, which fixes the order of the warnings.
// Names that the player computes are treated specially in both passes.
static bool isComputed(const std::string& name) {
    return std::any_of(std::begin(kComputedParams), std::end(kComputedParams),
                       [&](const char* computed) { return name == computed; });
}

std::vector<std::string> lintTimeline(const Timeline& timeline, const std::string& timelineFile,
                                      const std::vector<ParamUse>& uses) {
    std::map<std::string, const ParamUse*> firstRead; // sorted by name
    // Writes are skipped, and the first read in scan order supplies the place shown in a warning.
    // The maps point into the caller's data, so neither input may change during the call.
    for (const ParamUse& use : uses)
        if (!use.write && !firstRead.count(use.name)) firstRead[use.name] = &use;
    std::map<std::string, const TrackDef*> tracks;
    for (const TrackDef& track : timeline.tracks) tracks[track.name] = &track;

    std::vector<std::string> warnings;
    for (const auto& [name, track] : tracks) {
        std::string where = timelineFile + ":" + std::to_string(track->line) + ": track '" + name + "' ";
        // This test comes first, so a track for p_time is reported even when something reads
        // p_time.
        if (isComputed(name))
            warnings.push_back(where + "has no effect: the player computes '" + name + "' every frame");
        else if (!firstRead.count(name))
            warnings.push_back(where + "names no parameter that the code or the shaders read");
    }
    for (const auto& [name, use] : firstRead) {
        if (isComputed(name) || tracks.count(name)) continue;
        warnings.push_back("parameter '" + name + "' is read at " + use->file + ":" +
                           std::to_string(use->line) + " but the timeline never keys it (it stays 0)");
    }
    return warnings;
}

} // namespace timeline

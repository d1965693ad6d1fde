// Timeline lint: holds the timeline's tracks against the parameters the code and shaders use. It
// warns about a parameter that something reads but no track keys (it would sit at 0) and about a
// track that nothing reads (a typo or a leftover). It does not judge the keys' values.
#pragma once

#include "param_scan.h"
#include "timeline.h"

#include <string>
#include <vector>

namespace timeline {

// The player sets these after evaluating the tracks, every frame: a key for them never shows.
constexpr const char* kComputedParams[] = {"p_time", "p_beat"};

// One warning per problem, tracks first, then reads, each sorted by name: "<timelineFile>:<line>: track 'x'
// ..." for a track, and "parameter 'x' is read at <file>:<line> ..." for a use. Empty when the timeline is
// clean. A name that the code writes still needs its key whenever it is also read: the player resets every
// entry from its track at the start of each frame, so a read before the scene's write sees the track.
std::vector<std::string> lintTimeline(const Timeline& timeline, const std::string& timelineFile,
                                      const std::vector<ParamUse>& uses);

} // namespace timeline

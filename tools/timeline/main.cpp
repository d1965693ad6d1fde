// synctimeline: compiles a text timeline into the demo's track files.
//   synctimeline TIMELINE OUTPUT_DIRECTORY
// Writes OUTPUT_DIRECTORY/trak_NAME.track for every track and removes the trak_*.track files there
// that the timeline no longer has. Errors name the file and line; nothing is written when there are any.
#include "timeline.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s TIMELINE OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string inputPath = argv[1], outputDirectory = argv[2];
    std::ifstream in(inputPath, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: cannot read the file\n", inputPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    timeline::Timeline parsed;
    std::vector<std::string> errors;
    if (!timeline::parseTimeline(text.str(), inputPath, parsed, errors)) {
        for (const std::string& message : errors) fprintf(stderr, "%s\n", message.c_str());
        fprintf(stderr, "%zu error(s); no track files written\n", errors.size());
        return 1;
    }
    std::vector<std::string> removed;
    std::string error;
    if (!timeline::writeTracks(parsed, outputDirectory, removed, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    size_t keys = 0;
    for (const timeline::TrackDef& track : parsed.tracks) keys += track.keys.size();
    printf("%s: %zu tracks, %zu keys written to %s\n", inputPath.c_str(), parsed.tracks.size(), keys,
           outputDirectory.c_str());
    for (const std::string& name : removed) printf("removed stale %s\n", name.c_str());
    return 0;
}

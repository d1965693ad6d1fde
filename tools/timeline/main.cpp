// synctimeline: compiles a text timeline into the demo's track files, or lints it.
//   synctimeline TIMELINE OUTPUT_DIRECTORY
//   synctimeline --lint TIMELINE --sources PATH...
// Compiling writes OUTPUT_DIRECTORY/trak_NAME.track for every track and removes the trak_*.track files
// there that the timeline no longer has; errors name the file and line and nothing is written when
// there are any. Linting writes nothing: it lists tracks nobody reads and reads nobody keys.
#include "lint.h"
#include "timeline.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads and parses the timeline, reporting every problem; false when there was one.
static bool loadTimeline(const std::string& inputPath, timeline::Timeline& parsed) {
    std::ifstream in(inputPath, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: cannot read the file\n", inputPath.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    if (timeline::parseTimeline(text.str(), inputPath, parsed, errors)) return true;
    for (const std::string& message : errors) fprintf(stderr, "%s\n", message.c_str());
    fprintf(stderr, "%zu error(s) in %s\n", errors.size(), inputPath.c_str());
    return false;
}

static int compileTimeline(const std::string& inputPath, const std::string& outputDirectory) {
    timeline::Timeline parsed;
    if (!loadTimeline(inputPath, parsed)) {
        fprintf(stderr, "no track files written\n");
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

// Status 0 when clean, 1 when there are warnings (or the timeline or a source cannot be read).
static int lintTimeline(const std::string& inputPath, const std::vector<std::string>& sources) {
    timeline::Timeline parsed;
    if (!loadTimeline(inputPath, parsed)) return 1;
    std::vector<timeline::ParamUse> uses;
    std::string error;
    if (!timeline::scanSources(sources, uses, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> warnings = timeline::lintTimeline(parsed, inputPath, uses);
    for (const std::string& warning : warnings) fprintf(stderr, "warning: %s\n", warning.c_str());
    if (!warnings.empty()) {
        fprintf(stderr, "%zu lint warning(s) in %s\n", warnings.size(), inputPath.c_str());
        return 1;
    }
    printf("%s: lint clean (%zu tracks, %zu parameter uses scanned)\n", inputPath.c_str(),
           parsed.tracks.size(), uses.size());
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 5 && strcmp(argv[1], "--lint") == 0 && strcmp(argv[3], "--sources") == 0)
        return lintTimeline(argv[2], std::vector<std::string>(argv + 4, argv + argc));
    if (argc == 3 && argv[1][0] != '-') return compileTimeline(argv[1], argv[2]);
    fprintf(stderr,
            "usage: %s TIMELINE OUTPUT_DIRECTORY\n"
            "       %s --lint TIMELINE --sources PATH...\n",
            argv[0], argv[0]);
    return 2;
}

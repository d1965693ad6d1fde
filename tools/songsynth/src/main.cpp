// songsynth: renders a score file to a 44.1 kHz 16-bit stereo WAV, the same bytes on every run.
//   songsynth SCORE OUT.wav [--solo NAME[,NAME...]] [--raw]
//   songsynth --check SCORE
// Prints a summary (length, loudness, peak) on standard error; exits 1 on any problem.
#include "score_parser.h"
#include "song_renderer.h"
#include "wav_writer.h"

#include <cstdio>
#include <cstring>
#include <sstream>

using namespace songsynth;

namespace {

// Runs in one of two modes: --check loads a score and prints its summary, while the other form
// goes on to render it and write the WAV. Each stage reports failure by returning false with a
// message in error, which fail prints before main returns 1; a malformed command line returns 2
// instead. The output is written last, after loading and rendering have both succeeded.
int usage() {
    std::fprintf(stderr, "usage: songsynth SCORE OUT.wav [--solo NAME[,NAME...]] [--raw]\n"
                         "       songsynth --check SCORE\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "songsynth: error: %s\n", message.c_str());
    return 1;
}

// Empty items are dropped, so "a,,b" gives two names and an empty string gives none.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string name;
    while (std::getline(in, name, ',')) {
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

void printScoreSummary(const Score& score) {
    std::fprintf(stderr, "songsynth: %s: %d bars at %g BPM, %.3f s, %zu sections\n", score.fileName.c_str(),
                 score.bars, score.bpm, double(score.totalSamples()) / score.sampleRate,
                 score.sections.size());
}

} // namespace

int main(int argc, char** argv) {
    // Tested before the render form, which also accepts two arguments and would take --check as
    // the score path.
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        Score score;
        std::string error;
        if (!loadScoreFile(argv[2], score, error)) return fail(error);
        printScoreSummary(score);
        return 0;
    }
    if (argc < 3) return usage();
    std::string scorePath = argv[1], wavPath = argv[2];
    RenderOptions options;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw") == 0) {
            options.normalise = false;
        } else if (std::strcmp(argv[i], "--solo") == 0 && i + 1 < argc) {
            // Takes the next argument as the list and steps past it. A --solo at the very end has
            // no list and falls through to usage, and a repeated --solo replaces the earlier list.
            options.solo = splitList(argv[++i]);
        } else {
            return usage();
        }
    }

    Score score;
    std::string error;
    if (!loadScoreFile(scorePath, score, error)) return fail(error);
    printScoreSummary(score);
    RenderResult result;
    if (!renderSong(score, options, result, error)) return fail(error);
    const MasterReport& m = result.master;
    // Printed before the file is written, so the measurements still appear if writing fails.
    std::fprintf(
        stderr,
        "songsynth: %zu notes; loudness %.1f LUFS (gain %+.1f dB), peak %.2f dBFS, limiter up to %.1f dB, "
        "DC %.1e\n",
        result.noteCount, m.loudnessLufs, m.gainDb, m.peakDb, m.limiterReductionDb, m.dcOffset);
    if (!writeWav16(wavPath, result.left, result.right, score.sampleRate, error)) return fail(error);
    std::fprintf(stderr, "songsynth: wrote %s (%zu frames, %d Hz, stereo, 16-bit)\n", wavPath.c_str(),
                 result.left.size(), score.sampleRate);
    return 0;
}

// From a loaded score to a finished stereo mix: arrange, render the notes, add the send effects,
// master. The one entry point the command line uses; file formats are not its concern.
#pragma once

#include "mastering.h"
#include "score.h"

#include <string>
#include <vector>

namespace songsynth {

struct RenderOptions {
    std::vector<std::string> solo; // instrument names; empty renders all
    bool normalise = true;
};

struct RenderResult {
    std::vector<float> left;
    std::vector<float> right;
    size_t noteCount = 0;
    MasterReport master;
};

bool renderSong(const Score& score, const RenderOptions& options, RenderResult& result, std::string& error);

} // namespace songsynth

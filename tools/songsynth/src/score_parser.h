// Reads the score text format (described in README.md) into a Score and checks it hangs together.
// The first problem is reported as "file:line: message"; nothing is guessed or silently skipped.
#pragma once

#include "score.h"

#include <string>

namespace songsynth {

bool parseScore(const std::string& text, const std::string& fileName, Score& score, std::string& error);

// Cross-checks that need the whole file: sections tile the song, plays name real things, and so on.
bool validateScore(const Score& score, std::string& error);

// Reads, parses and validates a score file.
bool loadScoreFile(const std::string& path, Score& score, std::string& error);

} // namespace songsynth

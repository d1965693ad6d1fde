// The last messages of the logger, kept for the developer overlay: warnings and progress lines as
// they were printed, oldest first, with a running count so a caller can take the lines logged while
// it did something (a shader rebuild, a material reload).
#pragma once

#include "app/logger.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace tool {

struct LoggedLine {
    LogLevel level;
    std::string text;
};

inline constexpr size_t kKeptLogLines = 200;

// Starts listening to the logger; calling it again changes nothing.
void installLogRing();
// Lines logged since start, the dropped ones included; a mark for loggedLinesSince().
size_t loggedLineCount();
// The kept lines logged after `mark` (those older than the ring are gone).
std::vector<LoggedLine> loggedLinesSince(size_t mark);
// Every kept line, oldest first.
const std::deque<LoggedLine>& loggedLines();

} // namespace tool

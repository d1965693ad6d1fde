// The overlay's log ring: a logger listener that copies each message into a bounded queue.
#include "tool/log_ring.h"

namespace tool {
namespace {

std::deque<LoggedLine> kept;
size_t logged = 0;

void keep(LogLevel level, const char* message) {
    kept.push_back({level, message});
    if (kept.size() > kKeptLogLines) kept.pop_front();
    ++logged;
}

} // namespace

void installLogRing() {
    logListener = keep;
}

size_t loggedLineCount() {
    return logged;
}

std::vector<LoggedLine> loggedLinesSince(size_t mark) {
    std::vector<LoggedLine> out;
    size_t first = logged - kept.size();
    for (size_t i = mark > first ? mark - first : 0; i < kept.size(); ++i) out.push_back(kept[i]);
    return out;
}

const std::deque<LoggedLine>& loggedLines() {
    return kept;
}

} // namespace tool

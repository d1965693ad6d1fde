// The overlay's log ring: a logger listener that copies each message into a bounded queue.
#include "tool/log_ring.h"

namespace logring {
namespace {

std::deque<LoggedLine> kept;
size_t logged = 0;

void keep(LogLevel level, const char* message) {
    kept.push_back({level, message});
    if (kept.size() > kKeptLines) kept.pop_front();
    ++logged;
}

} // namespace

void install() {
    logListener = keep;
}

size_t total() {
    return logged;
}

std::vector<LoggedLine> linesSince(size_t mark) {
    std::vector<LoggedLine> out;
    size_t first = logged - kept.size();
    for (size_t i = mark > first ? mark - first : 0; i < kept.size(); ++i) out.push_back(kept[i]);
    return out;
}

const std::deque<LoggedLine>& lines() {
    return kept;
}

} // namespace logring

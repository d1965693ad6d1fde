// Resolution text parsing for the launcher: "<width>x<height>" followed by anything.
#include "app/launcher_parse.h"

#include <cctype>

// Reads blanks, an optional sign and at least one digit starting at `pos`, in the manner of scanf's %d,
// but saturates instead of overflowing so a huge number reads as too large rather than as garbage.
static bool readDecimal(const std::string& text, size_t& pos, int64_t& value) {
    while (pos < text.size() && isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    size_t firstDigit = pos;
    int64_t magnitude = 0;
    constexpr int64_t kSaturated = int64_t(1) << 40;
    while (pos < text.size() && isdigit(static_cast<unsigned char>(text[pos]))) {
        magnitude = magnitude * 10 + (text[pos++] - '0');
        if (magnitude > kSaturated) magnitude = kSaturated;
    }
    if (pos == firstDigit) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

static bool isUsableDimension(int64_t value) {
    return value >= 1 && value <= kMaxWindowDimension;
}

std::optional<Resolution> parseResolution(const std::string& text) {
    size_t pos = 0;
    int64_t width = 0;
    int64_t height = 0;
    if (!readDecimal(text, pos, width)) return std::nullopt;
    if (pos >= text.size() || text[pos] != 'x') return std::nullopt;
    ++pos;
    if (!readDecimal(text, pos, height)) return std::nullopt;
    if (!isUsableDimension(width) || !isUsableDimension(height)) return std::nullopt;
    return Resolution{int32_t(width), int32_t(height)};
}

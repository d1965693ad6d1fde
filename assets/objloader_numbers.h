// Number reading for the OBJ loader over a bounded character range: floats as scanf's "%f" reads
// them and index fields as atoi reads them, without locales, copies or a terminating zero. Only the
// OBJ loader uses it.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace mok::util {

inline bool isObjBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isObjDigit(char c) {
    return c >= '0' && c <= '9';
}

// A value from_chars finds too large or too small for a float: what strtof gives (infinity or zero
// with the number's sign), going through double when the value fits there.
inline float outOfRangeObjFloat(const char* first, const char* last) {
    double wide = 0.0;
    if (std::from_chars(first, last, wide).ec == std::errc()) return static_cast<float>(wide);
    bool negative = *first == '-';
    const char* exponent = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    bool tiny = exponent + 1 < last && exponent[1] == '-';
    float magnitude = tiny ? 0.0f : HUGE_VALF;
    return negative ? -magnitude : magnitude;
}

// Reads one float at `cursor` (leading blanks, an optional sign, decimal, inf or nan) and moves the
// cursor past it; false, with the cursor unmoved, when no number starts there.
inline bool parseObjFloat(const char*& cursor, const char* end, float& value) {
    const char* p = cursor;
    while (p < end && isObjBlank(*p)) ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return false;
    }
    auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc::invalid_argument) return false;
    if (result.ec == std::errc::result_out_of_range) value = outOfRangeObjFloat(p, result.ptr);
    cursor = result.ptr;
    return true;
}

// Reads up to `maxCount` floats in a row, as "%f %f ..." would; returns how many were read.
inline int parseObjFloats(const char* p, const char* end, float* values, int maxCount) {
    int count = 0;
    while (count < maxCount && parseObjFloat(p, end, values[count])) ++count;
    return count;
}

// An index field as atoi reads it: blanks, a sign, then digits up to the first other character.
// The magnitude saturates at UINT32_MAX, beyond every list a file can hold.
struct ObjIndexField {
    uint32_t magnitude = 0;
    bool negative = false;
};

inline ObjIndexField parseObjIndex(const char* p, const char* end) {
    ObjIndexField field;
    while (p < end && isObjBlank(*p)) ++p;
    if (p < end && (*p == '-' || *p == '+')) field.negative = *p++ == '-';
    uint64_t value = 0;
    for (; p < end && isObjDigit(*p); ++p)
        value = std::min<uint64_t>(value * 10 + uint64_t(*p - '0'), UINT32_MAX);
    field.magnitude = uint32_t(value);
    return field;
}

} // namespace mok::util

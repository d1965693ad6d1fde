// The demo's parameters: one name-to-value map that the player fills every frame and everything else
// reads by name. Reading an absent name inserts it with 0.0, and from the next frame on the player
// evaluates the sync track of that name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

using ParamMap = std::unordered_map<std::string, float>;

// The player's map, published by the player's constructor.
extern ParamMap* params;

// A parameter used as a count or an index: truncated toward zero. A value no 32-bit int can hold
// (NaN too) gives the most negative int, so a wild track value selects nothing instead of overflowing.
inline int32_t truncateParam(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return int32_t(value);
}

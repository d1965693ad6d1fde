// Caps for counts that tracks drive: a parameter used as a number of draws, instances or layers is
// bounded far above anything the show uses, so a wild track value can neither stall a frame nor
// overflow a count. Each parameter that needed its cap is reported once per run, not every frame.
#pragma once

#include <cstdint>

// The count parameter `name` holding `value` stands for, truncated toward zero. NaN and infinities
// count as 0; a value above `cap` gives `cap`. Negative values are passed through (callers draw
// nothing for them). The first out-of-range value of each name is logged as a warning.
int32_t cappedCount(const char* name, float value, int32_t cap);

// A float loop limit (`i < limit` over i = 0, 1, ...): `value` itself inside [-inf, cap], so 2.5 still
// means three passes; NaN and infinities give 0, values above `cap` give `cap`, with the same warning.
float cappedLimit(const char* name, float value, int32_t cap);

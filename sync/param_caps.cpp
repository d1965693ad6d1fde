// Count caps for track-driven loops, with one warning per parameter name for the whole run.
#include "sync/param_caps.h"

#include "app/logger.h"

#include <cmath>
#include <set>
#include <string>

static std::set<std::string> reportedNames;

// The set remembers names, not values, so a later, different bad value of the same name stays
// silent.
static void reportOnce(const char* name, float value, int32_t used) {
    if (!reportedNames.insert(name).second) return;
    logger->warning("Parameter \"%s\" value %g is out of range; using %d", name, double(value), used);
}

float cappedLimit(const char* name, float value, int32_t cap) {
    // Tested first because NaN compares false with everything and would slip past the cap check
    // below.
    if (!std::isfinite(value)) {
        reportOnce(name, value, 0);
        return 0.0f;
    }
    if (value > float(cap)) {
        reportOnce(name, value, cap);
        return float(cap);
    }
    return value;
}

int32_t cappedCount(const char* name, float value, int32_t cap) {
    float limit = cappedLimit(name, value, cap);
    // Converting a float below the int range is undefined, so it is pinned here; -2147483648
    // itself still fits.
    if (limit < -2147483648.0f) return INT32_MIN;
    return int32_t(limit);
}

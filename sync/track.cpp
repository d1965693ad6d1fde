// Key search and evaluation. The search runs on the whole row while the interpolation uses the
// fractional row, so values move smoothly between whole rows.
#include "sync/track.h"

#include <cassert>
#include <climits>
#include <cmath>

int sync_key_search(const Track* t, int row) {
    int lo = 0, hi = t->num_keys;
    while (lo < hi) {
        int mi = (lo + hi) / 2;
        assert(mi != hi);
        if (t->keys[mi].row < row)
            lo = mi + 1;
        else if (t->keys[mi].row > row)
            hi = mi;
        else
            return mi;
    }
    return -1 - lo;
}

// Rows far outside the int range (or NaN) clamp to an end of it instead of overflowing the conversion.
static int wholeRow(double row) {
    double whole = std::floor(row);
    if (!(whole > double(INT_MIN))) return INT_MIN;
    if (whole >= double(INT_MAX)) return INT_MAX;
    return int(whole);
}

static double interpolate(const TrackKey& a, const TrackKey& b, double row) {
    double t = (row - a.row) / (double(b.row) - double(a.row));
    double d = double(b.value - a.value); // the difference is taken in single precision on purpose
    switch (a.type) {
    case KEY_STEP:
        return a.value;
    case KEY_LINEAR:
        return a.value + d * t;
    case KEY_SMOOTH:
        return a.value + d * (t * t * (3 - 2 * t));
    case KEY_RAMP:
        return a.value + d * std::pow(t, 2.0);
    default:
        assert(0);
        return 0.0; // the reader rejects unknown types
    }
}

float sync_track_value(const Track* t, double row) {
    if (t->num_keys == 0) return 0.0f;
    int i = sync_key_search(t, wholeRow(row));
    if (i < 0) {
        i = -2 - i;
        if (i < 0) return t->keys[0].value;
    }
    if (i > t->num_keys - 2) return t->keys[t->num_keys - 1].value;
    return float(interpolate(t->keys[i], t->keys[i + 1], row));
}

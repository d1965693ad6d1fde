// The scene table and the rule that turns "effect" into a table index.
#include "sync/scene.h"

#include <cassert>
#include <cstdint>

std::vector<Scene> sceneTable;

// Values that do not fit an int (NaN too) truncate to the most negative int, as the hardware's own
// conversion does, and so select the first scene.
static int32_t truncateToInt(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return int32_t(value);
}

size_t selectSceneIndex(float effect, size_t sceneCount) {
    assert(sceneCount > 0);
    int32_t e = truncateToInt(effect);
    if (e < 0) return 0;
    if (size_t(e) >= sceneCount) return sceneCount - 1;
    return size_t(e);
}

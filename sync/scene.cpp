// The scene table and the rule that turns "effect" into a table index.
#include "sync/scene.h"

#include <cassert>
#include <cstdint>

std::vector<Scene> sceneTable;

size_t selectSceneIndex(float effect, size_t sceneCount) {
    assert(sceneCount > 0);
    int32_t e = truncateParam(effect);
    if (e < 0) return 0;
    if (size_t(e) >= sceneCount) return sceneCount - 1;
    return size_t(e);
}

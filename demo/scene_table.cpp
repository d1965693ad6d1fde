// The nine scenes in "effect" order: the names come from the list the timeline compiler also reads,
// the functions from demo/scenes.h, one per name in the same order. Choosing the scene of a frame is
// the frame composition's job.
#include "demo/scene_table.h"

#include "demo/compose.h"
#include "demo/scenes.h"
#include "demo/show_names.h"
#include "sync/scene.h"

#include <iterator>

namespace {

using SceneFunction = void (*)(const Frame& frame);

// In the order of demo::kSceneNames.
const SceneFunction kSceneFunctions[] = {
    sceneTree,       sceneFullscreenEffu, sceneBuildingEffu, sceneMahal, sceneMahalTunnel,
    sceneRaymarched, sceneKasaus,         sceneLopetus,      sceneFinal,
};
static_assert(std::size(kSceneFunctions) == demo::kSceneCount, "one function per scene name");

} // namespace

void registerScenes() {
    for (size_t i = 0; i < demo::kSceneCount; ++i)
        sceneTable.push_back(
            Scene{demo::kSceneNames[i], [draw = kSceneFunctions[i]](ParamMap& params, float t, float one) {
                      draw(makeFrame(params, t, one));
                  }});
}

// The nine scenes in "effect" order, one line each, with their functions from demo/scenes.h.
// Choosing the scene of a frame is the frame composition's job.
#include "demo/scene_table.h"

#include "demo/scenes.h"
#include "sync/scene.h"

namespace {

using SceneFunction = void (*)(ParamMap& params, float t, float one);

struct SceneEntry {
    const char* name;
    SceneFunction draw;
};

const SceneEntry kScenes[] = {
    {"tree", sceneTree},
    {"fullscreen_effu", sceneFullscreenEffu},
    {"building_effu", sceneBuildingEffu},
    {"mahal", sceneMahal},
    {"mahal_tunnel", sceneMahalTunnel},
    {"raymarched", sceneRaymarched},
    {"kasaus", sceneKasaus},
    {"lopetus", sceneLopetus},
    {"final", sceneFinal},
};

} // namespace

void registerScenes() {
    for (const SceneEntry& entry : kScenes)
        sceneTable.push_back(Scene{entry.name, SceneCallback(entry.draw)});
}

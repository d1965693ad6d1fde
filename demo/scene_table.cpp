// The nine scenes in "effect" order. A scene whose unit has not landed yet draws nothing, so the
// demo runs from start to end all the same; landing a scene means putting its function from
// demo/scenes.h in place of drawNothing on its line.
#include "demo/scene_table.h"

#include "demo/scenes.h"
#include "sync/scene.h"

namespace {

using SceneFunction = void (*)(ParamMap& params, float t, float one);

// Leaves the cleared scene framebuffer as it is: the frame shows the overlays over black.
void drawNothing(ParamMap&, float, float) {}

struct SceneEntry {
    const char* name;
    SceneFunction draw;
};

const SceneEntry kScenes[] = {
    {"tree", drawNothing},   {"fullscreen_effu", drawNothing}, {"building_effu", drawNothing},
    {"mahal", drawNothing},  {"mahal_tunnel", drawNothing},    {"raymarched", drawNothing},
    {"kasaus", drawNothing}, {"lopetus", drawNothing},         {"final", drawNothing},
};

} // namespace

void registerScenes() {
    for (const SceneEntry& entry : kScenes)
        sceneTable.push_back(Scene{entry.name, SceneCallback(entry.draw)});
}

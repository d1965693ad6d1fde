// Scenes and the scene table: the "effect" parameter picks the scene that draws the frame.
#pragma once

#include "sync/param_map.h"

#include <functional>
#include <string>
#include <vector>

// Called with the parameters, the value of "t" and 1.0.
using SceneCallback = std::function<void(ParamMap&, float, float)>;

struct Scene {
    std::string name;
    SceneCallback callback;
};

// Filled once at start-up in its fixed order; the index of a scene is the "effect" value selecting it.
extern std::vector<Scene> sceneTable;

// Clamps "effect" truncated toward zero into the table: negative (NaN and values that do not fit an
// int included) gives 0, too large gives the last scene.
size_t selectSceneIndex(float effect, size_t sceneCount);

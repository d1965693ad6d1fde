// The scene table in its fixed order: the index of a scene is the "effect" value that selects it.
// Choosing a scene each frame is the frame composition's job, not this module's.
#pragma once

// Appends the nine scenes to `sceneTable`, "tree" first and "final" last.
void registerScenes();

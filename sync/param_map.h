// The demo's parameters: one name-to-value map that the player fills every frame and everything else
// reads by name. Reading an absent name inserts it with 0.0, and from the next frame on the player
// evaluates the sync track of that name.
#pragma once

#include <string>
#include <unordered_map>

using ParamMap = std::unordered_map<std::string, float>;

// The player's map, published by the player's constructor.
extern ParamMap* params;

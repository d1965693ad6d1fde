// Parameters come into being by name: this is where the names a shader program reports ("p_"
// uniforms) join the demo's parameter map, so a sync track of that name drives them.
#pragma once

#include "sync/param_map.h"

#include <string>
#include <vector>

// Makes each name a parameter (0.0) unless it already is one; existing values stay. From the next
// update on, the player evaluates a track for each new name.
inline void registerParamNames(ParamMap& map, const std::vector<std::string>& names) {
    for (const std::string& name : names) map.emplace(name, 0.0f);
}

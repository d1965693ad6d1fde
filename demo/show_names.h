// The names the timeline picks by number: the scenes in "effect" order and the overlay cards in
// "overlay" order. The scene table and the overlay layer are built from these lists, and the timeline
// compiler turns the names written in a timeline into these indices, so a scene inserted in the middle
// renumbers nothing by hand. Plain constants only: the compiler includes this file on its own.
#pragma once

#include <cstddef>

namespace demo {

// Index = the "effect" value that selects the scene.
inline constexpr const char* kSceneNames[] = {"tree",   "fullscreen_effu", "building_effu",
                                              "mahal",  "mahal_tunnel",    "raymarched",
                                              "kasaus", "lopetus",         "final"};
inline constexpr size_t kSceneCount = sizeof(kSceneNames) / sizeof(kSceneNames[0]);

// Index = the "overlay" value that shows the card; each name is a texture map name.
inline constexpr const char* kOverlayCards[] = {"morvik",   "title",     "mr_eye",    "think",
                                                "fast",     "subtitles", "zuvigreet", "credits",
                                                "revision", "hashtag",   "greets"};
inline constexpr size_t kOverlayCardCount = sizeof(kOverlayCards) / sizeof(kOverlayCards[0]);

} // namespace demo

// The picture echo that "fullscreen_effu", "mahal" and "mahal_tunnel" lay over the scene: one picture
// stamped 21 times, each copy smaller and further shifted than the one before. Choosing the program
// and what the picture shows is the scene's job.
#pragma once

#include "sync/param_map.h"

#include <functional>
#include <string>

class Texture;

// Copy i (20 down to 0) is "tree_scale"^i of full size, shifted by i * ("ovr_x", "ovr_y") (read for
// every copy), alpha 1, laid over the bound target with program `programName`, which the caller has
// applied. The smallest copy goes first, so the full-size copy at the origin lands last and on top.
// `beforeCopy(i)` runs before each copy, for per-copy uniforms. Each copy draws only the pixels that the
// picture's non-transparent part reaches; the rest would blend to what the target already holds.
// With `opaqueWhereDepthDrawn` the caller promises that the picture is the target's size, opaque where
// the target's depth was written and empty elsewhere (its own depth copied over): the copies
// under the full-size one then leave those pixels alone, as the full-size copy covers them whole, and
// the full-size copy, whose every pixel reads one texel, is written unblended over those pixels only,
// as it leaves the others as they were.
// With `fullSizeLaid` as well, the caller has laid the full-size copy itself already (the picture
// pixel on texel wherever its alpha is above 0, which is what the full-size copy draws when its
// program leaves a picture's colours as they are), and only the smaller copies are drawn.
void stampEchoes(ParamMap& params, const Texture& picture, const std::string& programName,
                 const std::function<void(int copy)>& beforeCopy = {}, bool opaqueWhereDepthDrawn = false,
                 bool fullSizeLaid = false);

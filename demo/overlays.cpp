// The overlay card of the frame, chosen, placed and blended from five parameters and drawn with the
// renderer's overlay operation and program "overlay" ("overlay_uncut", its cheaper equal, while nothing
// is cut), from the card's linear copy (same pixels, cheaper reads). Keeps nothing between frames but
// that copy of the last card shown. A card is drawn only over the parts of it that have anything in
// them: most of a card is transparent, and every drawn pixel costs the same on a software renderer.
#include "demo/overlays.h"

#include "assets/shader.h"
#include "demo/show_names.h"
#include "render/canvaso.h"
#include "render/readback.h"

#include <cstdint>
#include <iterator>

static constexpr const char* kOverlayProgram = "overlay";
// The same pixels as "overlay" while nothing is cut, with none of the cut's work per pixel.
static constexpr const char* kUncutOverlayProgram = "overlay_uncut";
// Both programs read only level 0 of the card: they draw from its linear copy, which this program makes.
static constexpr const char* kDecodeProgram = "overlay_linear";
static constexpr const char* kUser = "drawOverlays";

void drawOverlays(const Frame& frame) {
    ParamMap& params = frame.params;
    const int32_t index = truncateParam(params["overlay"]);
    if (index < 0) return;
    if (index >= int32_t(demo::kOverlayCardCount)) return;

    // While "p_ovr_y_cut_size" cuts the card, torn rows slide sideways and the band's edges glow across
    // the whole width, transparent texels included: then the card is drawn whole. Read before the
    // program takes the parameters, so the program sees the value decided on.
    const bool whole = params["p_ovr_y_cut_size"] != 0.0f;
    const char* program = whole ? kOverlayProgram : kUncutOverlayProgram;
    const Texture& card = Canvaso::loadedTexture(demo::kOverlayCards[index], kUser);
    // An sRGB card decodes four texels for every pixel drawn; its linear copy is read as it stands.
    const Texture& linearCard = Canvaso::linearCopy(card, kDecodeProgram);
    Canvaso::applyProgram(program, params);
    Canvaso::OverlayPlacement placement;
    placement.additive = params["ovr_additive"] == 1.0f;
    placement.alpha = params["ovr_alpha"];
    placement.y = params["ovr_y"];
    placement.x = params["ovr_x"];
    if (whole) {
        Canvaso::drawOverlay(linearCard, placement, program);
    } else {
        // A card is mostly lines of lettering: drawn once over each part that has any, not over the
        // rectangle round them all. Its copy has one level, so wherever the card lies a pixel reads
        // only the texel under its centre and the next ones, as the parts allow for.
        for (const Canvaso::TexelRect& part : Canvaso::coveredImageParts(card)) {
            Canvaso::limitDrawingToOverlayPart(part, placement);
            Canvaso::drawOverlay(linearCard, placement, program);
        }
    }
    Canvaso::drawEverywhere();
}

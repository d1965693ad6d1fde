/*
 * Counts the non-finite texels of each target that exists and builds the report, whose emptiness
 * is the verdict.
 */
#include "demo/frame_readback.h"

#include "demo/demo_state.h"
#include "render/readback.h"

bool demoTargetsFinite(std::string& report) {
    const struct {
        const char* name;
        Fbo* fbo;
    } targets[] = {{"scene", demo::sceneFbo},    {"post", demo::postFbo}, {"bloom 1", demo::bloomFbo1},
                   {"bloom 2", demo::bloomFbo2}, {"glow", demo::glowFbo}, {"encode", demo::encodeFbo},
                   {"nebula", demo::nebulaFbo}};
    // Text left from an earlier call would turn the result false.
    report.clear();
    for (const auto& target : targets) {
        // A null target passes unreported.
        if (!target.fbo) continue;
        const int64_t bad = Canvaso::countNonFiniteTexels(*target.fbo);
        if (bad == 0) continue;
        // Two bad targets read "scene (3 texels), glow (1 texels)".
        if (!report.empty()) report += ", ";
        report += std::string(target.name) + " (" + std::to_string(bad) + " texels)";
    }
    return report.empty();
}

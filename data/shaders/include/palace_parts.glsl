// The palace's two parts, told apart by the mesh's vertex colours: gold trim is the warm, saturated
// colour, marble everything else. Every face has one colour, so a face is wholly one part, and the
// two parts are shaded by two programs ("mahal" and "mahal_gold") that each keep only their own
// faces: a software renderer pays for every instruction of a program at every pixel it shades, the
// part a pixel does not need included. Include after common.glsl and before scene_surface.glsl,
// with PALACE_GOLD defined for the gold program.

// 1 on gold vertices, 0 on marble ones.
float gildedOf(vec4 color) {
    return smoothstep(0.35, 0.55, color.r - color.b);
}

#define SURFACE_KEEPS_VERTEX
bool surfaceKeepsVertex(vec4 color) {
#ifdef PALACE_GOLD
    return gildedOf(color) > 0.5;
#else
    return gildedOf(color) <= 0.5;
#endif
}

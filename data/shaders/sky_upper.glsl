// The sky (see sky.glsl) for pixels whose view ray points above the horizon: no ground grid there.
#define SKY_WITHOUT_GROUND
#include "sky.glsl"

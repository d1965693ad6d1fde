// The sky (see sky.glsl) for pixels whose view ray is at most 0.02 above the horizon: no stars there.
#define SKY_WITHOUT_STARS
#include "sky.glsl"

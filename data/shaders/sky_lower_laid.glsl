// "sky_lower" (see sky.glsl) with a picture laid over it.
#define SKY_UNDER_PICTURE
#define SKY_WITHOUT_STARS
#include "sky.glsl"

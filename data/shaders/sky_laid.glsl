// The sky (see sky.glsl) with a picture laid over it.
#define SKY_UNDER_PICTURE
#include "sky.glsl"

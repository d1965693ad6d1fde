// Small pieces of arithmetic that several scenes share and whose exact rounding the show depends on:
// the integer power behind the shrinking picture echoes and the beat-driven wobble of the logo.
// Pure functions only; nothing here touches GL or the renderer.
#pragma once

#include <cmath>

namespace demo {

// base^exponent for exponent >= 0 by repeated squaring, in single precision; base^0 is 1 for every
// base, 0 included, so the full-size copy of an echo never vanishes.
inline float integerPower(float base, int exponent) {
    float result = 1.0f;
    while (exponent > 0) {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// spin + tunRot * sin(2 pi beat): the product and the sine in double precision, the sum rounded to
// single precision. On whole and half beats the sine is within 1e-15 of 0, so the wobble rounds
// away and the angle is "spin" itself.
inline float beatWobbleAngle(float spin, float tunRot, float beat) {
    const double twoPi = 2.0 * 3.14159265358979323846;
    return float(double(spin) + double(tunRot) * std::sin(twoPi * double(beat)));
}

} // namespace demo

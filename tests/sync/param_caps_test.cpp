// Count caps: values inside the cap pass unchanged (a fraction still counts as a float limit),
// NaN and infinities count as 0, values above the cap give the cap, and each name warns once.
#include "sync/param_caps.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ParamCaps, CountsAndLimitsStayInsideTheCap) {
    struct Case {
        const char* name; // a fresh name per case, so each may warn
        float value;
        int32_t count;
        float limit;
        const char* warning; // the value and count as the warning shows them, or none
    };
    const Case cases[] = {
        {"cap_inside", 6.7f, 6, 6.7f, nullptr},
        {"cap_at_cap", 100.0f, 100, 100.0f, nullptr},
        {"cap_zero", 0.0f, 0, 0.0f, nullptr},
        {"cap_negative", -3.5f, -3, -3.5f, nullptr},
        {"cap_very_negative", -3.0e9f, INT32_MIN, -3.0e9f, nullptr},
        {"cap_above", 3.0e9f, 100, 100.0f, "3e+09 is out of range; using 100"},
        {"cap_huge", 1.0e30f, 100, 100.0f, "1e+30 is out of range; using 100"},
        {"cap_inf", kInf, 0, 0.0f, "inf is out of range; using 0"},
        {"cap_minus_inf", -kInf, 0, 0.0f, "-inf is out of range; using 0"},
        {"cap_nan", kNaN, 0, 0.0f, "nan is out of range; using 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureStderr();
        EXPECT_EQ(cappedCount(c.name, c.value, 100), c.count);
        EXPECT_EQ(cappedLimit(c.name, c.value, 100), c.limit);
        const std::string expected =
            c.warning ? "WARNING: Parameter \"" + std::string(c.name) + "\" value " + c.warning + "\n" : "";
        EXPECT_EQ(GetCapturedStderr(), expected);
    }
}

TEST(ParamCaps, EachParameterWarnsOnlyOnceForTheWholeRun) {
    CaptureStderr();
    for (int frame = 0; frame < 100; ++frame) cappedCount("cap_every_frame", 1.0e30f, 10);
    cappedLimit("cap_every_frame", kInf, 10);
    cappedCount("cap_other_name", kNaN, 10);
    EXPECT_EQ(GetCapturedStderr(),
              "WARNING: Parameter \"cap_every_frame\" value 1e+30 is out of range; using 10\n"
              "WARNING: Parameter \"cap_other_name\" value nan is out of range; using 0\n");
}

} // namespace

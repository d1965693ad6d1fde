// The demo's off-screen targets checked for values that are not finite: a NaN or an infinity in a
// float target spreads through bloom and post. Reading the pixels is the renderer's job.
#pragma once

#include <string>

// Checks every off-screen target of the demo; the names of those with bad texels go to `report`.
bool demoTargetsFinite(std::string& report);

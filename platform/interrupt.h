// Ctrl-C and termination requests for long offline runs: once installed, SIGINT and SIGTERM only set
// a flag the run polls between frames, so it can stop cleanly and keep what it has made.
#pragma once

namespace interrupt {

void install();
bool requested();

} // namespace interrupt

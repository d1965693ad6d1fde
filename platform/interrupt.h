// Ctrl-C and termination requests for long offline runs: once installed, SIGINT and SIGTERM only set
// a flag the run polls between frames, so it can stop cleanly and keep what it has made.
#pragma once

namespace platform {

// Makes SIGINT and SIGTERM set the flag instead of ending the process.
void installInterruptHandlers();
// Whether either signal has arrived since the handlers were installed.
bool interruptRequested();

} // namespace platform

// How a fatal error ends the process: one thread at a time, after every subsystem that runs threads
// of its own has stopped them, with status 1 and nothing else. A subsystem registers its stop step
// here (the audio output does), so the logger needs to know none of them.
//
//   platform::addFatalExitHook(stopMyThreads);   // once, when the threads start
//   platform::enterFatalPath();                  // the logger's fatal error, first thing
//   platform::runFatalExitHooks(); ... platform::endAfterFatalError();
#pragma once

namespace platform {

// Registers `hook` to run before a fatal error ends the process. A hook must stop its threads and
// wait until they have finished, and must not raise a fatal error itself. At most 8 hooks.
void addFatalExitHook(void (*hook)());

// Makes the calling thread the only one on the fatal path. A second fatal error from another thread
// waits here for the first to end the process; one raised inside the fatal path ends it at once.
void enterFatalPath();

// Runs the registered hooks, latest first.
void runFatalExitHooks();

// Flushes the standard streams and ends the process with status 1. Static destructors do not run:
// other threads may still be inside the objects they would destroy.
[[noreturn]] void endAfterFatalError();

} // namespace platform

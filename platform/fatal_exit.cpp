// Fatal-exit hooks and the single-thread fatal path over POSIX _exit.
#include "platform/fatal_exit.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

static constexpr int kMaxHooks = 8;

// Plain arrays and atomics: nothing here has a destructor that could run while a fatal error is
// on its way out.
static void (*hooks[kMaxHooks])();
static std::atomic<int> hookCount{0};
static std::mutex fatalPath; // locked by the first fatal error, never unlocked
static std::atomic<std::thread::id> fatalThread{};

namespace platform {

void addFatalExitHook(void (*hook)()) {
    int slot = hookCount.load();
    for (int i = 0; i < slot; ++i)
        if (hooks[i] == hook) return;
    if (slot >= kMaxHooks) return;
    hooks[slot] = hook;
    hookCount.store(slot + 1);
}

void enterFatalPath() {
    if (fatalThread.load() == std::this_thread::get_id()) endAfterFatalError();
    fatalPath.lock();
    fatalThread.store(std::this_thread::get_id());
}

void runFatalExitHooks() {
    for (int i = hookCount.load() - 1; i >= 0; --i) hooks[i]();
}

void endAfterFatalError() {
    fflush(stdout);
    fflush(stderr);
    _exit(1);
}

} // namespace platform

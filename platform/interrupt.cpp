/*
 * Turns SIGINT and SIGTERM into one flag that nothing here clears, so a request stays visible to
 * every later poll.
 */
#include "platform/interrupt.h"

#include <csignal>

namespace platform {

static volatile sig_atomic_t flag = 0;

static void onSignal(int) {
    flag = 1;
}

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() {
    return flag != 0;
}

} // namespace platform

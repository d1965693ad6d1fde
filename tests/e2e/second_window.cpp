// Fatal-path helper for the end-to-end tests: opens the program's one window and then constructs a
// second one, which must end the process with the singleton error. Run it where no error box can show
// (no display, offscreen video), or it would wait for the box to be dismissed.
#include "app/logger.h"
#include "platform/window.h"

int main() {
    installLogger(new LogSink());
    Window first(WindowSettings{64, 64, false, false, "MOKVART"});
    Window second(WindowSettings{64, 64, false, false, "MOKVART"});
    logger->print("The second window was constructed.");
    return 0;
}

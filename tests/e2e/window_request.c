/* Requests to an X window, as a window manager would send them, for the end-to-end tests:
 *   window_request close WINDOW_ID          WM_DELETE_WINDOW under WM_PROTOCOLS (the close box); it
 *                                           does not destroy the window, closing is the owner's choice.
 *   window_request ping WINDOW_ID SECONDS   _NET_WM_PING, then waits for the owner's answer on the root
 *                                           window: the answer comes only while the owner is handling
 *                                           its events, so it shows the program's event loop is running.
 * Window ids are decimal or 0x hex, as xdotool and xwininfo print them. Exit status 0 on success. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>

static const long kPingStamp = 0x5eed;

static int usage(const char* program) {
    fprintf(stderr, "usage: %s close WINDOW_ID | ping WINDOW_ID SECONDS\n", program);
    return 2;
}

static int sendProtocolMessage(Display* display, Window window, const char* protocol, long stamp) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, protocol, False);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = (long)window;
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

static double secondsNow(void) {
    struct timeval now;
    gettimeofday(&now, NULL);
    return (double)now.tv_sec + (double)now.tv_usec / 1e6;
}

/* The answer to a ping is the same message sent to the root window with substructure masks. */
static int waitForPong(Display* display, Window window, double seconds) {
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    double deadline = secondsNow() + seconds;
    int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == ping &&
                event.xclient.data.l[1] == kPingStamp && (Window)event.xclient.data.l[2] == window) {
                return 1;
            }
        }
        double left = deadline - secondsNow();
        if (left <= 0) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
}

int main(int argc, char** argv) {
    if (argc < 3) return usage(argv[0]);
    char* end = NULL;
    Window window = (Window)strtoul(argv[2], &end, 0);
    if (!end || *end || window == 0) {
        fprintf(stderr, "window_request: not a window id: %s\n", argv[2]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_request: can't open the display\n");
        return 1;
    }
    int ok = 0;
    if (strcmp(argv[1], "close") == 0 && argc == 3) {
        ok = sendProtocolMessage(display, window, "WM_DELETE_WINDOW", CurrentTime);
    } else if (strcmp(argv[1], "ping") == 0 && argc == 4) {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        ok = sendProtocolMessage(display, window, "_NET_WM_PING", kPingStamp) &&
             waitForPong(display, window, atof(argv[3]));
        if (!ok) fprintf(stderr, "window_request: no answer to a ping from %s\n", argv[2]);
    } else {
        XCloseDisplay(display);
        return usage(argv[0]);
    }
    XCloseDisplay(display);
    return ok ? 0 : 1;
}

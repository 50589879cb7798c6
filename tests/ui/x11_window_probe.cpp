// A small X client that does to a window what a window manager and a user do, for the
// tests of the window while its batch runs:
//
//   x11_window_probe TITLE [--interval MS] [--poke]
//
// It waits for a shown top-level window named TITLE (60 s at most) and requires
// _NET_WM_PING among its WM_PROTOCOLS, as a window manager does before it pings. Then,
// until the window is destroyed, it sends the window _NET_WM_PING, as a window manager
// sends it (a WM_PROTOCOLS client message to the window, which the client is to send
// back to the root window), waits for the answer, and MS milliseconds (100) later sends
// the next. With --poke, after each answer it also clicks at a row of points across the
// window, presses a key (Tab, space and Return in turn) through the XTEST extension, and
// asks the window to close as a window manager does when its close button is pressed.
//
// Prints a line for each ping, then
//   pings: N answered, M unanswered, longest answer T ms, pokes: P
// and exits with 0; with 1 when there is no such window, or it takes no ping.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A window that goes while it is pinged or poked gives errors, which are no failure here.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

std::string name_of(Display* display, Window window) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && type == utf8) {
        name.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    if (name.empty()) {
        char* old_name = nullptr;
        if (XFetchName(display, window, &old_name) && old_name != nullptr) {
            name = old_name;
            XFree(old_name);
        }
    }
    return name;
}

Window find_window(Display* display, const std::string& title) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children,
                    &count))
        return 0;
    for (unsigned int index = 0; index < count && found == 0; ++index) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[index], &attributes) &&
            attributes.map_state == IsViewable && name_of(display, children[index]) == title)
            found = children[index];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

bool takes_ping(Display* display, Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        for (int index = 0; index < count; ++index)
            found = found || protocols[index] == ping;
        XFree(protocols);
    }
    return found;
}

void send_protocol_message(Display* display, Window window, Atom protocol, long timestamp) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = timestamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

enum class Answer { answered, window_gone };

// Waits for the answer to the ping of `serial`, or for the window to be destroyed.
Answer wait_for_answer(Display* display, Window window, long serial) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                return Answer::window_gone;
            if (event.type == ClientMessage && event.xclient.window == root &&
                event.xclient.message_type == protocols && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == serial)
                return Answer::answered;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, -1);
    }
}

// Clicks at a row of points across the window (row `round` of a grid over it, in turn),
// presses a key, and asks the window to close.
void poke(Display* display, Window window, int round) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    constexpr int rows = 30;
    constexpr int columns = 8;
    const int row_y = y + (2 * (round % rows) + 1) * attributes.height / (2 * rows);
    for (int column = 0; column < columns; ++column) {
        const int column_x = x + (2 * column + 1) * attributes.width / (2 * columns);
        XTestFakeMotionEvent(display, -1, column_x, row_y, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    }
    const KeySym keys[] = {XK_Tab, XK_space, XK_Return};
    const KeyCode key = XKeysymToKeycode(display, keys[round % 3]);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    send_protocol_message(display, window, XInternAtom(display, "WM_DELETE_WINDOW", False),
                          CurrentTime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_window_probe TITLE [--interval MS] [--poke]\n");
        return 2;
    }
    const std::string title = argv[1];
    int interval_ms = 100;
    bool poking = false;
    for (int index = 2; index < argc; ++index) {
        const std::string arg = argv[index];
        if (arg == "--interval" && index + 1 < argc)
            interval_ms = std::stoi(argv[++index]);
        else if (arg == "--poke")
            poking = true;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_window_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (poking && !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "x11_window_probe: the display has no XTEST extension\n");
        return 1;
    }

    Window window = 0;
    for (int attempt = 0; attempt < 600 && window == 0; ++attempt) {
        window = find_window(display, title);
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window == 0) {
        std::fprintf(stderr, "x11_window_probe: no window named \"%s\" appeared\n",
                     title.c_str());
        return 1;
    }
    if (!takes_ping(display, window)) {
        std::fprintf(stderr, "x11_window_probe: the window has no _NET_WM_PING among its "
                             "WM_PROTOCOLS\n");
        return 1;
    }
    // The answers come to the root window; the window's end comes to the window.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    std::printf("window 0x%lx\n", window);

    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    int answered = 0;
    int unanswered = 0;
    int pokes = 0;
    double longest_ms = 0;
    for (long serial = 1;; ++serial) {
        const Clock::time_point sent = Clock::now();
        send_protocol_message(display, window, ping, serial);
        const Answer answer = wait_for_answer(display, window, serial);
        const double waited_ms =
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (answer == Answer::window_gone) {
            ++unanswered;
            std::printf("ping %ld: unanswered when the window went, %.1f ms after it was sent\n",
                        serial, waited_ms);
            break;
        }
        ++answered;
        longest_ms = std::max(longest_ms, waited_ms);
        std::printf("ping %ld: answered in %.1f ms\n", serial, waited_ms);
        if (poking) {
            poke(display, window, pokes++);
            XFlush(display);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    }
    std::printf("pings: %d answered, %d unanswered, longest answer %.1f ms, pokes: %d\n",
                answered, unanswered, longest_ms, pokes);
    XCloseDisplay(display);
    return 0;
}

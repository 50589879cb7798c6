// A small Windows program that asks a window whether it hangs, as the shell does before it
// ghosts a window, titles it "(Not Responding)" and offers to close its program, for the
// tests of the window while its batch runs:
//
//   window_hang_probe TITLE [--interval MS] [--poke]
//
// It waits for a shown top-level window named TITLE (60 s at most). Then, until the window
// is gone, it sends the window WM_NULL with SendMessageTimeoutW (SMTO_ABORTIFHUNG, 5 s),
// asks IsHungAppWindow, and MS milliseconds (250) later does so again. With --poke, after
// each answer it also clicks at a row of points across the window, presses a key (Tab,
// space and Return in turn) through SendInput, and asks the window to close as its close
// button does (WM_SYSCOMMAND with SC_CLOSE).
//
// Prints a line for each probe, then
//   probes: N answered, M unanswered, H hung, longest answer T ms, pokes: P
// and exits with 0; with 1 when no such window appeared.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void click_at(int x, int y) {
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void press_key(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Clicks at a row of points across the window (row `round` of a grid over it, in turn),
// presses a key, and asks the window to close.
void poke(HWND window, int round) {
    RECT client{};
    if (!GetClientRect(window, &client))
        return;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    constexpr int rows = 30;
    constexpr int columns = 8;
    const int row_y = origin.y + (2 * (round % rows) + 1) * height / (2 * rows);
    for (int column = 0; column < columns; ++column)
        click_at(origin.x + (2 * column + 1) * width / (2 * columns), row_y);
    const WORD keys[] = {VK_TAB, VK_SPACE, VK_RETURN};
    press_key(keys[round % 3]);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_hang_probe TITLE [--interval MS] [--poke]\n");
        return 2;
    }
    const std::wstring title = argv[1];
    int interval_ms = 250;
    bool poking = false;
    for (int index = 2; index < argc; ++index) {
        const std::wstring arg = argv[index];
        if (arg == L"--interval" && index + 1 < argc)
            interval_ms = std::stoi(argv[++index]);
        else if (arg == L"--poke")
            poking = true;
    }

    HWND window = nullptr;
    for (int attempt = 0; attempt < 600 && window == nullptr; ++attempt) {
        window = FindWindowW(nullptr, title.c_str());
        if (window != nullptr && !IsWindowVisible(window))
            window = nullptr;
        if (window == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window == nullptr) {
        std::fprintf(stderr, "window_hang_probe: no window named \"%ls\" appeared\n",
                     title.c_str());
        return 1;
    }
    std::printf("window %p\n", static_cast<void*>(window));
    std::fflush(stdout);

    int answered = 0;
    int unanswered = 0;
    int hung = 0;
    int pokes = 0;
    double longest_ms = 0;
    for (int probe = 1; IsWindow(window); ++probe) {
        const Clock::time_point sent = Clock::now();
        DWORD_PTR result = 0;
        const LRESULT ok = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                               &result);
        const double waited_ms =
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        const bool gone = !IsWindow(window);
        const bool is_hung = !gone && IsHungAppWindow(window);
        if (is_hung)
            ++hung;
        if (ok == 0) {
            ++unanswered;
            std::printf("probe %d: unanswered after %.1f ms%s%s\n", probe, waited_ms,
                        gone ? ", the window gone" : "", is_hung ? ", hung" : "");
        } else {
            ++answered;
            longest_ms = std::max(longest_ms, waited_ms);
            std::printf("probe %d: answered in %.1f ms%s\n", probe, waited_ms,
                        is_hung ? ", yet hung" : "");
            if (poking && !gone)
                poke(window, pokes++);
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    }
    std::printf("probes: %d answered, %d unanswered, %d hung, longest answer %.1f ms, pokes: %d\n",
                answered, unanswered, hung, longest_ms, pokes);
    return 0;
}

// The list of temporary files and the handler that removes them: a signal handler on POSIX,
// a console control handler (which Windows runs on a thread of its own) on Windows.
#include "conversion/platform/interruption.h"

#include <array>
#include <atomic>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <csignal>
#endif

namespace quillmere {
namespace {

using NativeString = std::filesystem::path::string_type;

// The names are copies owned by the list. The handler may read a name while its save ends:
// a save takes its name off the list first, and frees it only when no interruption has
// begun (the order of the two atomic steps on each side makes that safe).
std::array<std::atomic<NativeString*>, 256> listed{};
std::atomic<bool> interruption_begun{false};
// Steps in progress that an interruption waits for (InterruptionHeldOff). A step counts
// itself before it reads `interruption_begun`, and the handler sets that before it reads
// the count: either the step sees the interruption, or the handler sees the step.
std::atomic<int> steps_held_off{0};

void remove_listed_files() {
    interruption_begun.store(true);
    for (auto& slot : listed) {
        if (const NativeString* name = slot.load()) {
#ifdef _WIN32
            DeleteFileW(name->c_str());
#else
            ::unlink(name->c_str());
#endif
        }
    }
}

#ifdef _WIN32

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            interruption_begun.store(true);
            // A rename in progress takes a moment; the system gives a console that closes
            // five seconds.
            for (int waited = 0; steps_held_off.load() > 0 && waited < 2000; ++waited)
                Sleep(1);
            remove_listed_files();
            ExitProcess(130);
        default:
            return FALSE;
    }
}

#else

void on_signal(int signal) {
    remove_listed_files();
    ::_exit(128 + signal);
}

#endif

}  // namespace

void clean_up_on_interruption() {
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigfillset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
#endif
}

InterruptionHeldOff::InterruptionHeldOff() {
    steps_held_off.fetch_add(1);
    interrupted_ = interruption_begun.load();
}

InterruptionHeldOff::~InterruptionHeldOff() {
    steps_held_off.fetch_sub(1);
}

ListedTemporaryFile::ListedTemporaryFile(const std::filesystem::path& path) : slot_(-1) {
    auto* name = new NativeString(path.native());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        NativeString* empty = nullptr;
        if (listed[i].compare_exchange_strong(empty, name)) {
            slot_ = static_cast<int>(i);
            return;
        }
    }
    delete name;
}

ListedTemporaryFile::~ListedTemporaryFile() {
    if (slot_ < 0)
        return;
    NativeString* name = listed[static_cast<std::size_t>(slot_)].exchange(nullptr);
    if (!interruption_begun.load())
        delete name;
}

}  // namespace quillmere

// interrupt_during_save HOW FOLDER PROGRAM [ARGUMENT]...: starts PROGRAM on this program's
// console, waits until a save's temporary file (.qm*.tmp) shows in FOLDER, and interrupts
// PROGRAM then: HOW is "ctrl-c", a Ctrl+C on the console as the keyboard gives it, or
// "terminate", an end from outside (TerminateProcess, as taskkill /f or the task manager
// end a program). Prints "seen NAME" (with " hidden" when the file was hidden) or "not seen"
// when PROGRAM ended first, then "exit CODE" with PROGRAM's exit code. PROGRAM's output goes
// nowhere. Exits with 1, saying why, when PROGRAM cannot be started or interrupted.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the command line quotes it for CommandLineToArgvW and the C runtime.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring how = argc > 1 ? argv[1] : L"";
    if (argc < 4 || (how != L"ctrl-c" && how != L"terminate")) {
        std::fputs("usage: interrupt_during_save ctrl-c|terminate FOLDER PROGRAM [ARGUMENT]...\n",
                   stderr);
        return 2;
    }
    const std::wstring pattern = std::wstring(argv[2]) + L"\\.qm*.tmp";
    std::wstring command_line = quoted(argv[3]);
    for (int i = 4; i < argc; ++i)
        command_line += L" " + quoted(argv[i]);

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                       OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr,
                     "interrupt_during_save: cannot start the program (system error %lu)\n",
                     GetLastError());
        return 1;
    }
    // The Ctrl+C reaches every program on the console: this one lets it pass. (Set after the
    // start, as a program inherits it.)
    SetConsoleCtrlHandler(nullptr, TRUE);

    std::string seen = "not seen";
    const ULONGLONG deadline = GetTickCount64() + 120'000;
    while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT &&
           GetTickCount64() < deadline) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            Sleep(1);
            continue;
        }
        FindClose(search);
        seen = "seen ";
        for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c)
            seen.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');  // the names are ASCII
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0)
            seen += " hidden";
        const bool sent = how == L"ctrl-c" ? GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0
                                           : TerminateProcess(process.hProcess, 1) != 0;
        if (!sent) {
            std::fprintf(stderr,
                         "interrupt_during_save: cannot interrupt the program (system error %lu)\n",
                         GetLastError());
            TerminateProcess(process.hProcess, 1);
            return 1;
        }
        break;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("%s\nexit %lu\n", seen.c_str(), code);
    return 0;
}

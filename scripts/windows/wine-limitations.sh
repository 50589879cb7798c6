#!/usr/bin/env bash
# The minimal cases behind what the Windows test run cannot show under Wine. Each builds a
# small Windows program, runs it in a fresh Wine prefix and says what Windows would do and
# what Wine did:
#
#   scripts/windows/wine-limitations.sh [CASE]...
#
#   unix-program   a Linux program started from a Windows one (CreateProcessW runs an ELF
#                  file) writes to the pipe it was given and exits with 3; the Windows side
#                  reads nothing and the exit status 0. So tests that need qpdf, pdflatex or
#                  LibreOffice cannot use the build machine's programs: they are skipped
#                  there, saying which program is missing.
#   job-memory     a process in a job limited to 64 MB a process commits 256 MB; Windows
#                  refuses the memory, Wine gives it. So the readers' memory budget does not
#                  hold under Wine (their time budget does), and the test of the memory
#                  budget is excluded there (scripts/windows/wine-exclusions.txt).
#   symbolic-link  CreateSymbolicLinkW makes a link, as Windows does (for administrators or
#                  in developer mode), but Wine cannot open a file through it; the tests of
#                  links at the place of a document are skipped on Windows anyway, as the
#                  C++ library of the Windows build (MinGW's) makes no links.
#   process-times  a child that keeps a processor busy for a second and a half shows
#                  GetProcessTimes' user time of 0 and the same kernel time from its start
#                  to its end, as every process does; Windows shows some 1.5 s. So a page's
#                  budget under Wine is measured by the clock, not in processor time, and
#                  a page that waits for a core there spends it too.
#   folder-order   three files made as c, A, b in a folder of the Unix file system, which
#                  lists them in an order of its own, are found by FindFirstFileExW as A b c:
#                  Wine lists every folder sorted, as NTFS does, where a FAT folder on Windows
#                  lists them as they were made. So the converter's sort of what its
#                  wildcards match shows only in its result (a wrong order fails the test),
#                  never against a folder listed out of order.
#   console-break  a program in a process group of its own (CREATE_NEW_PROCESS_GROUP) on
#                  the console, sent Ctrl+Break (GenerateConsoleCtrlEvent); Windows runs its
#                  handler, Wine refuses the event (a Ctrl+C to the whole console reaches
#                  it). So the interruption of a save is tested with Ctrl+C and with an end
#                  from outside (TerminateProcess); Ctrl+Break takes the same way in the
#                  converter as Ctrl+C.
#   dot-hidden     a file made without attributes whose name starts with a dot shows as
#                  hidden, as Wine shows every such file; Windows shows it as it was made.
#                  So the test of an interrupted save cannot tell whether the converter hid
#                  its temporary file (.qmXXXXXXXX.tmp): it is hidden either way.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages g++-mingw-w64-x86-64-posix wine wine64

cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(unix-program job-memory symbolic-link process-times folder-order
                                   console-break dot-hidden)
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

source_of() {
    case "$1" in
        unix-program) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    CreatePipe(&read_end, &write_end, &inherit, 0);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    wchar_t command[] = L"sh -c \"echo written; exit 3\"";
    if (!CreateProcessW(L"Z:\\bin\\sh", command, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("not started: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(write_end);
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    const bool works = output == "written\n" && code == 3;
    std::printf("unix-program: read \"%s\" and exit status %lu (Windows: \"written\" and 3): %s\n",
                output.c_str(), code, works ? "works" : "LIMITATION");
    return 0;
}
SOURCE
        ;;
        job-memory) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>

int wmain() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = SIZE_T{64} << 20;
    const bool set =
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) &&
        AssignProcessToJobObject(job, GetCurrentProcess());
    void* block = VirtualAlloc(nullptr, SIZE_T{256} << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::printf("job-memory: limit %s; 256 MB under a 64 MB limit %s (Windows: refused): %s\n",
                set ? "set" : "not set", block ? "given" : "refused",
                block ? "LIMITATION" : "works");
    return 0;
}
SOURCE
        ;;
        symbolic-link) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>

int wmain() {
    HANDLE file = CreateFileW(L"target.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    const bool made = CreateSymbolicLinkW(L"link.txt", L"target.txt",
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    HANDLE through = CreateFileW(L"link.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    const bool opened = through != INVALID_HANDLE_VALUE;
    if (opened)
        CloseHandle(through);
    std::printf("symbolic-link: link %s, file %s through it (Windows: made, opened): %s\n",
                made ? "made" : "not made", opened ? "opened" : "not opened",
                made && opened ? "works" : "LIMITATION");
    return 0;
}
SOURCE
        ;;
        process-times) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>

// In units of 100 nanoseconds.
ULONGLONG used(HANDLE process) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return ticks(kernel) + ticks(user);
}

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        volatile double sum = 0;
        for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 1500;)
            sum = sum + 1;
        return 0;
    }
    wchar_t command[MAX_PATH + 16];
    swprintf(command, MAX_PATH + 16, L"\"%ls\" busy", argv[0]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("not started: error %lu\n", GetLastError());
        return 1;
    }
    const ULONGLONG at_start = used(process.hProcess);
    WaitForSingleObject(process.hProcess, INFINITE);
    const ULONGLONG at_end = used(process.hProcess);
    const double seconds = static_cast<double>(at_end - at_start) / 1e7;
    std::printf("process-times: a second and a half of work shows %.2f s of processor time "
                "(Windows: about 1.5 s): %s\n",
                seconds, seconds > 1.0 ? "works" : "LIMITATION");
    return 0;
}
SOURCE
        ;;
        folder-order) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

int wmain() {
    CreateDirectoryW(L"folder", nullptr);
    for (const wchar_t* name : {L"folder\\c.pdf", L"folder\\A.pdf", L"folder\\b.pdf"})
        CloseHandle(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    std::wstring listed;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(L"folder\\*.pdf", FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do
            listed += std::wstring(listed.empty() ? L"" : L" ") + found.cFileName;
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::printf("folder-order: files made as c A b are listed as %ls (Windows: so on NTFS, as "
                "made on FAT): %s\n",
                listed.c_str(), listed == L"A.pdf b.pdf c.pdf" ? "LIMITATION" : "works");
    return 0;
}
SOURCE
        ;;
        console-break) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>
#include <cwchar>

BOOL WINAPI on_event(DWORD) {
    ExitProcess(7);
}

// Starts this program again as `mode` on a console of its own, as a test program runs, its
// output going where this one's goes; its exit code.
DWORD run(const wchar_t* self, const wchar_t* mode) {
    wchar_t command[MAX_PATH + 32];
    swprintf(command, MAX_PATH + 32, L"\"%ls\" %ls", self, mode);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"target") == 0) {
        SetConsoleCtrlHandler(on_event, TRUE);
        Sleep(10000);
        return 0;
    }
    if (argc > 1 && std::wcscmp(argv[1], L"sender") == 0) {
        // The target on this console, in a process group of its own.
        wchar_t command[MAX_PATH + 32];
        swprintf(command, MAX_PATH + 32, L"\"%ls\" target", argv[0]);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                            nullptr, nullptr, &startup, &process))
            return 1;
        Sleep(1000);
        const BOOL sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
        const DWORD error = sent ? 0 : GetLastError();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::printf("console-break: Ctrl+Break %s (error %lu), the program %s (Windows: sent, "
                    "ended by its handler): %s\n",
                    sent ? "sent" : "refused", error,
                    code == 7 ? "ended by its handler" : "ran to its end",
                    code == 7 ? "works" : "LIMITATION");
        return 0;
    }
    return static_cast<int>(run(argv[0], L"sender"));
}
SOURCE
        ;;
        dot-hidden) cat <<'SOURCE'
#include <windows.h>

#include <cstdio>

int wmain() {
    const HANDLE file = CreateFileW(L".plain", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
    const DWORD attributes = GetFileAttributesW(L".plain");
    const bool hidden = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    std::printf("dot-hidden: .plain, made without attributes, shows %s (Windows: not "
                "hidden): %s\n",
                hidden ? "hidden" : "not hidden", hidden ? "LIMITATION" : "works");
    return 0;
}
SOURCE
        ;;
        *) echo "unknown case: $1" >&2; return 1 ;;
    esac
}

for name in "${cases[@]}"; do
    source_of "$name" >"$work/$name.cpp"
    $mingw_triplet-g++-posix -municode -static -o "$work/$name.exe" "$work/$name.cpp"
    (cd "$work" && WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        wine "$name.exe" 2>/dev/null)
done

// hold_file PATH [reading]: holds the file at PATH open for reading and writing, as another
// program keeps a file it works on, until this program's standard input ends. Without
// "reading" it shares the file with nobody; with it, others may read the file meanwhile, as
// Word keeps the document it has open. Says "held" on standard output once it holds the
// file; exits with 1, saying why, when it cannot open it.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::wcscmp(argv[2], L"reading") != 0)) {
        std::fputs("usage: hold_file PATH [reading]\n", stderr);
        return 2;
    }
    const DWORD sharing = argc == 3 ? FILE_SHARE_READ : 0;
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file (system error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return 0;
}

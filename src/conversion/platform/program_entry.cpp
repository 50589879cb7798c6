// main, or wmain on Windows, for the programs that link quillmere_program_entry.
#include "conversion/platform/program_entry.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#endif

namespace quillmere {
namespace {

#ifdef _WIN32

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, as the system converts it.
std::string utf8_from_wide(const wchar_t* text) {
    const int length = static_cast<int>(std::wcslen(text));
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

#endif

}  // namespace
}  // namespace quillmere

#ifdef _WIN32

int wmain(int argc, wchar_t** argv) {
    quillmere::ProgramStart start;
    start.closed = quillmere::open_null_device_on_closed_standard_streams();
    // Bytes go through the standard streams as they are: UTF-8 lines ended by a line feed,
    // and the reader's frames, which a text mode would change.
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
    for (int i = 1; i < argc; ++i)
        start.arguments.push_back(quillmere::utf8_from_wide(argv[i]));
    return quillmere::program_main(start);
}

#else

int main(int argc, char** argv) {
    quillmere::ProgramStart start;
    start.closed = quillmere::open_null_device_on_closed_standard_streams();
    quillmere::remember_invocation(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i)
        start.arguments.emplace_back(argv[i]);
    return quillmere::program_main(start);
}

#endif

// Expanding the wildcards of a command line where the program does it (Windows); elsewhere
// the shell has done it before the program started.
#include "conversion/platform/file_patterns.h"

#include <string>
#include <utility>

#include "conversion/model/system_failure.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <system_error>
#endif

namespace quillmere {

#ifdef _WIN32

namespace {

bool is_wildcard(wchar_t c) {
    return c == L'*' || c == L'?';
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Where the last part of a name starts: after its last separator, or after the colon of a
// drive ("C:*.pdf", the working folder of drive C:).
std::size_t last_part_start(std::wstring_view text) {
    const std::size_t separator = text.find_last_of(L"\\/");
    if (separator != std::wstring_view::npos)
        return separator + 1;
    return text.size() >= 2 && text[1] == L':' ? 2 : 0;
}

// Where the folders of a name start: past the \\?\ or \\.\ that gives a path to the system
// as it is, whose question mark is no wildcard.
std::size_t folders_start(std::wstring_view text) {
    return text.size() >= 4 && is_separator(text[0]) && is_separator(text[1]) &&
                   (text[2] == L'?' || text[2] == L'.') && is_separator(text[3])
               ? 4
               : 0;
}

std::wstring in_upper_case(std::wstring text) {
    if (!text.empty())
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Whether `name` matches `pattern`, both in upper case: * for any run of code units, ? for
// any one, everything else for itself. Greedy, going back to the last * on a mismatch,
// which is enough for patterns with no other operators.
bool matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t after_star = std::wstring_view::npos;
    std::size_t star_took_to = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            after_star = ++p;
            star_took_to = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (after_star != std::wstring_view::npos) {
            p = after_star;
            n = ++star_took_to;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// NTFS's order of a folder: the names in upper case, code unit by code unit; names that
// differ in case only (a folder that tells case apart) by their code units as they are.
bool in_folder_order(const std::wstring& a, const std::wstring& b) {
    const int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                           static_cast<int>(b.size()), TRUE);
    if (order != CSTR_EQUAL)
        return order == CSTR_LESS_THAN;
    return a < b;
}

struct FindHandle {
    HANDLE handle;
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose(handle);
    }
};

// The pattern `argument` stands for no file (`why`).
[[noreturn]] void fail(const std::filesystem::path& argument, SystemFact::Kind why) {
    SystemFact fact;
    fact.kind = why;
    throw SystemFailure(SystemOperation::expand_pattern, argument, fact);
}

[[noreturn]] void fail_listing(std::wstring_view text, std::size_t name_start, DWORD error) {
    std::wstring folder(text.substr(0, name_start));
    if (folder.size() > 1 && is_separator(folder.back()) && folder[folder.size() - 2] != L':')
        folder.pop_back();
    if (folder.empty())
        folder = L".";
    throw SystemFailure(SystemOperation::list_folder, std::filesystem::path(folder),
                        std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

bool programs_expand_wildcards() {
    return true;
}

void expand_file_argument(const std::filesystem::path& argument,
                          std::vector<std::filesystem::path>& files) {
    const std::wstring& text = argument.native();
    const std::size_t name_start = last_part_start(text);
    const std::wstring_view name_pattern = std::wstring_view(text).substr(name_start);
    const std::wstring_view folders =
        std::wstring_view(text).substr(0, name_start).substr(folders_start(text));
    const bool pattern_in_name = std::any_of(name_pattern.begin(), name_pattern.end(), is_wildcard);
    const bool pattern_in_folders = std::any_of(folders.begin(), folders.end(), is_wildcard);
    if ((!pattern_in_name && !pattern_in_folders) ||
        GetFileAttributesW(text.c_str()) != INVALID_FILE_ATTRIBUTES) {
        files.push_back(argument);
        return;
    }
    if (pattern_in_folders)
        fail(argument, SystemFact::Kind::wildcard_in_folder);

    WIN32_FIND_DATAW found{};
    const FindHandle search{FindFirstFileExW(text.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH)};
    if (search.handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            fail(argument, SystemFact::Kind::no_match);
        fail_listing(text, name_start, error);
    }
    // "*.*" takes every name, with a dot or without, as it does in every Windows program.
    const std::wstring pattern =
        name_pattern == L"*.*" ? L"*" : in_upper_case(std::wstring(name_pattern));
    std::vector<std::wstring> names;
    bool hidden_left_out = false;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        // What the system matched by a file's short name alone is no match of its own name.
        if (!matches(pattern, in_upper_case(found.cFileName)))
            continue;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
            hidden_left_out = true;
            continue;
        }
        names.emplace_back(found.cFileName);
    } while (FindNextFileW(search.handle, &found));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
        fail_listing(text, name_start, error);
    if (names.empty()) {
        fail(argument,
             hidden_left_out ? SystemFact::Kind::only_hidden_match : SystemFact::Kind::no_match);
    }

    std::sort(names.begin(), names.end(), in_folder_order);
    const std::wstring folder_as_typed = text.substr(0, name_start);
    for (const std::wstring& name : names)
        files.emplace_back(folder_as_typed + name);
}

#else

bool programs_expand_wildcards() {
    return false;
}

void expand_file_argument(const std::filesystem::path& argument,
                          std::vector<std::filesystem::path>& files) {
    files.push_back(argument);
}

#endif

}  // namespace quillmere

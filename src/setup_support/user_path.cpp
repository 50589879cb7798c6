// The user's PATH read whole, one entry added or taken out, the rest kept as it was.
#include "user_path.h"

#include <algorithm>

namespace quillmere::setup_support {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Reverses entries_of: n entries get n - 1 semicolons, so empty entries keep their places. No
// entries and a single empty entry both give an empty text.
std::wstring joined(const std::vector<std::wstring_view>& entries) {
    std::wstring text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += L';';
        text += entries[i];
    }
    return text;
}

// Both sides go through folder_of, so quotes and trailing slashes do not affect the match. An
// empty entry, or a bare pair of quotes, names no folder and never reaches same_folder.
bool names(std::wstring_view entry, std::wstring_view folder, const SameFolder& same_folder) {
    const std::wstring_view named = folder_of(entry);
    return !named.empty() && same_folder(named, folder_of(folder));
}

}  // namespace

PathValue decode(const StoredValue& stored) {
    if (stored.kind == ValueKind::other)
        throw UnreadablePath("the PATH value is not text but data of another kind");
    if (stored.data.size() % 2 != 0)
        throw UnreadablePath("the PATH value is not whole: it ends in half a character");
    PathValue value;
    value.expandable = stored.kind == ValueKind::expandable_string;
    value.text.reserve(stored.data.size() / 2);
    // Low byte first: 0x3B, 0x00 becomes 0x003B, a semicolon. The even size checked above keeps i
    // + 1 in range.
    for (std::size_t i = 0; i < stored.data.size(); i += 2)
        value.text.push_back(static_cast<wchar_t>(stored.data[i] | (stored.data[i + 1] << 8)));
    // Text "A" followed by two NULs gives end 0, length 1 and terminators 2. Empty data or nothing
    // but NULs gives npos, hence length 0.
    const std::size_t end = value.text.find_last_not_of(L'\0');
    const std::size_t length = end == std::wstring::npos ? 0 : end + 1;
    value.terminators = value.text.size() - length;
    value.text.resize(length);
    // The NULs at the end are gone by now, so one found here has text after it.
    if (value.text.find(L'\0') != std::wstring::npos)
        throw UnreadablePath(
            "the PATH value holds a NUL character before its end, where Windows stops reading it");
    return value;
}

StoredValue encode(const PathValue& value) {
    StoredValue stored;
    stored.kind = value.expandable ? ValueKind::expandable_string : ValueKind::string;
    stored.data.reserve((value.text.size() + value.terminators) * 2);
    // Each wchar_t is written as one 16-bit unit, low byte first, even where wchar_t is wider;
    // decode fills the text the same way.
    const auto put = [&stored](wchar_t c) {
        const auto unit = static_cast<std::uint32_t>(c);
        stored.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        stored.data.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    };
    for (const wchar_t c : value.text)
        put(c);
    for (std::size_t i = 0; i < value.terminators; ++i)
        put(L'\0');
    return stored;
}

// The views point into the caller's text, which must outlive them unchanged. a;"b;c"; gives three
// entries: a, "b;c" with its quotes, and an empty one. After a quote that is never closed, the
// rest is one entry.
std::vector<std::wstring_view> entries_of(std::wstring_view value) {
    std::vector<std::wstring_view> entries;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'"') {
            quoted = !quoted;
        } else if (value[i] == L';' && !quoted) {
            entries.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last entry has no semicolon after it, so even an empty value yields one empty entry.
    entries.push_back(value.substr(start));
    return entries;
}

std::wstring_view folder_of(std::wstring_view entry) {
    // The size check keeps a lone quote from counting as a pair. Quotes go first, so that a
    // backslash just inside them is then stripped too.
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
        entry = entry.substr(1, entry.size() - 2);
    // "C:\" is the drive's root, "C:" the current folder on that drive: the root keeps its
    // backslash.
    while (entry.size() > 1 && is_separator(entry.back()) && !(entry.size() == 3 && entry[1] == L':'))
        entry.remove_suffix(1);
    return entry;
}

Edit add_entry(const std::optional<StoredValue>& stored, std::wstring_view folder,
               const SameFolder& same_folder) {
    // A folder whose name holds a semicolon is one entry only between quotes.
    const std::wstring entry = folder.find(L';') == std::wstring_view::npos
                                   ? std::wstring(folder)
                                   : L"\"" + std::wstring(folder) + L"\"";
    if (!stored)
        return {Outcome::created, PathValue{entry, true, 1}};
    const PathValue read = decode(*stored);
    // These views point into read.text, so read has to stay as it is while they are used.
    const auto entries = entries_of(read.text);
    if (std::any_of(entries.begin(), entries.end(),
                    [&](std::wstring_view e) { return names(e, folder, same_folder); }))
        return {Outcome::unchanged, std::nullopt};
    // The copy carries over the kind and the number of NULs too.
    PathValue written = read;
    // An empty value gets no semicolon in front. One that ends in a semicolon still gets another:
    // "A;" plus X becomes "A;;X", leaving the old text whole.
    if (!written.text.empty())
        written.text += L';';
    written.text += entry;
    if (written.text.size() > longest_value)
        throw UnreadablePath("the PATH would be longer than Windows lets a variable be (" +
                             std::to_string(longest_value) + " characters)");
    // What was read stays, character for character, before the new entry.
    if (written.text.size() <= read.text.size() ||
        written.text.compare(0, read.text.size(), read.text) != 0)
        throw std::logic_error("an addition to the PATH would change what was there");
    return {Outcome::added, std::move(written)};
}

Edit remove_entry(const std::optional<StoredValue>& stored, std::wstring_view folder,
                  bool delete_if_empty, const SameFolder& same_folder) {
    if (!stored)
        return {Outcome::unchanged, std::nullopt};
    const PathValue read = decode(*stored);
    // Only the list of views is edited; their characters stay in read.text until joined copies
    // them.
    auto entries = entries_of(read.text);
    const auto kept = std::remove_if(entries.begin(), entries.end(), [&](std::wstring_view e) {
        return names(e, folder, same_folder);
    });
    if (kept == entries.end())
        return {Outcome::unchanged, std::nullopt};
    entries.erase(kept, entries.end());
    PathValue written = read;
    // Taking X out of "A;X;;B" gives "A;;B". "X", ";X" and "X;" all come out empty, and so count
    // as empty below.
    written.text = joined(entries);
    if (written.text.empty() && delete_if_empty)
        return {Outcome::deleted, std::nullopt};
    return {Outcome::removed, std::move(written)};
}

}  // namespace quillmere::setup_support

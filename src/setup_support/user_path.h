// The user's PATH as the Windows installer edits it: the stored value read whole, one entry
// added at its end or taken out again, and everything else kept as it was, character for
// character. The registry calls are in platform/; this part is the same on every system,
// so that the Linux suite tests it too.
//
// A PATH value is one string of entries separated by semicolons; a semicolon between double
// quotes belongs to its entry. Entries may be empty (";;"), quoted, end in a backslash or
// hold %VARIABLES%; Windows skips the empty ones and compares folder names without regard
// to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::setup_support {

// A PATH value that cannot be edited safely; what() says why, for the installer to show.
class UnreadablePath : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How the registry keeps a value (REG_SZ, REG_EXPAND_SZ, anything else).
enum class ValueKind { string, expandable_string, other };

// A value as the registry holds it: its kind, and its data, bytes of UTF-16LE for a string.
struct StoredValue {
    ValueKind kind = ValueKind::expandable_string;
    std::vector<std::uint8_t> data;
};

// A PATH value read whole: its text, without the NUL characters stored after it, which are
// counted so that writing it back gives the same bytes.
struct PathValue {
    std::wstring text;
    bool expandable = true;
    std::size_t terminators = 1;
};

// The text of a stored PATH value; throws UnreadablePath when the value is no string held
// whole: of another kind, an odd number of bytes, or a NUL character before its end.
PathValue decode(const StoredValue& stored);
// The bytes to store for `value`: its text in UTF-16LE and its NUL characters.
StoredValue encode(const PathValue& value);

// The entries of a PATH value, in order and as written, the empty ones included.
std::vector<std::wstring_view> entries_of(std::wstring_view value);

// The folder an entry names: without the double quotes around it, and without the
// backslashes and slashes at its end (but for a root such as "C:\").
std::wstring_view folder_of(std::wstring_view entry);

// Whether two folder names (as folder_of gives them) name the same folder. Windows compares
// them without regard to case, once their variables are expanded; the platform part gives
// that comparison, the tests one of their own.
using SameFolder = std::function<bool(std::wstring_view, std::wstring_view)>;

// Windows cannot hold a longer environment variable: 32,767 characters with its NUL.
inline constexpr std::size_t longest_value = 32'766;

// What adding or removing an entry does with the stored value.
enum class Outcome {
    added,      // the entry was added at the end of the value
    created,    // there was no value: one was created holding the entry alone
    unchanged,  // nothing to do: the entry was there already, or (for a removal) was not
    removed,    // the entry was taken out; the other entries are as they were
    deleted,    // the entry was taken out and the value, empty then, deleted
};

struct Edit {
    Outcome outcome = Outcome::unchanged;
    // The value to store; none when the value stays as it is, or is to be deleted.
    std::optional<PathValue> value;
};

// `folder` added as the last entry of the user's PATH (`stored`: none when there is no
// value). The value read is kept as it is, character for character, and `folder` follows
// it after a semicolon; a value that names the folder already stays as it is. Throws
// UnreadablePath, leaving the value alone, when the value cannot be read whole or the
// result would be longer than Windows lets a variable be.
Edit add_entry(const std::optional<StoredValue>& stored, std::wstring_view folder,
               const SameFolder& same_folder);

// Every entry that names `folder` taken out of the user's PATH; the other entries, the empty
// ones too, keep their order and characters, and the value its kind. A value that holds
// nothing but the entry is deleted when `delete_if_empty` (the installer created it),
// emptied otherwise. Throws UnreadablePath as add_entry does.
Edit remove_entry(const std::optional<StoredValue>& stored, std::wstring_view folder,
                  bool delete_if_empty, const SameFolder& same_folder);

}  // namespace quillmere::setup_support

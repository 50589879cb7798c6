// The user's PATH as the Windows installer edits it (src/setup_support/user_path.h): what
// is read stays as it was, byte for byte, whatever its length, but for the one entry.
// scripts/windows/check-installer.sh runs the same through the installer under Wine.
#include "setup_support/user_path.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "support/named_cases.h"

namespace quillmere::setup_support {
namespace {

using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// Checks the edits on values built in memory, so no registry is touched. The helpers make a stored
// value of a given text, kind and number of closing NULs. add_entry and remove_entry turn such a
// value into an Edit: an outcome and, where there is something to write, the new PathValue, which
// encode turns back into bytes. The comparison of names is passed in by the caller, here a plain
// stand-alone function. The round trip over the table feeds the encoded result of the addition to
// the removal and compares the bytes with those it began with.
const std::wstring folder = L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Quillmere\\bin";

// Windows compares names without regard to case; for these tests, ASCII's.
bool same_ignoring_case(std::wstring_view a, std::wstring_view b) {
    // Unequal lengths end the comparison here, so the loop can index b with a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

// PathValue holds only whether the text is expandable, so a kind of neither string type cannot be
// made this way; the test of unreadable values builds that one by hand.
StoredValue stored(std::wstring_view text, ValueKind kind = ValueKind::expandable_string,
                   std::size_t terminators = 1) {
    return encode(PathValue{std::wstring(text), kind == ValueKind::expandable_string, terminators});
}

// A PATH of `length` characters made of folders like a developer's.
std::wstring path_of_length(std::size_t length) {
    std::wstring text;
    // The text grows past the length in whole entries and is then cut. For 1000, ten entries of 28
    // characters and 25 of 29 make 1005, and the cut leaves "Tool 34" without its "\bin;". For
    // 4000 the entries fit exactly, so that text ends in a semicolon.
    for (int i = 0; text.size() < length; ++i)
        text += L"C:\\Program Files\\Tool " + std::to_wstring(i) + L"\\bin;";
    text.resize(length);
    return text;
}

std::wstring path_of_entries(int count) {
    std::wstring text;
    // The semicolon goes before each entry but the first, so the text has no empty entry at its
    // end.
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? L";" : L"") + std::wstring(L"%USERPROFILE%\\tools\\t") + std::to_wstring(i);
    return text;
}

TEST(UserPathTest, StoredStringsDecodeToTheirTextAndEncodeToTheSameBytes) {
    // With zero, one and three closing NULs among the values, decode has to keep their count for
    // encode to give the same bytes.
    for (const StoredValue& value :
         {stored(L"C:\\a;D:\\b"), stored(L"C:\\a", ValueKind::string),
          stored(L"C:\\a", ValueKind::expandable_string, 0),
          stored(L"C:\\a", ValueKind::expandable_string, 3), stored(L"", ValueKind::string, 0),
          stored(L"C:\\Ünïcødé\\文字;\xD83D\xDE00")}) {
        EXPECT_EQ(encode(decode(value)).data, value.data);
        EXPECT_EQ(encode(decode(value)).kind, value.kind);
    }
    // Closing NULs are counted apart and stay out of the text, while a semicolon at the end
    // belongs to it.
    EXPECT_EQ(decode(stored(L"C:\\a;", ValueKind::string, 2)).text, L"C:\\a;");
}

TEST(UserPathTest, ValuesThatAreNoWholeStringCannotBeRead) {
    StoredValue number{ValueKind::other, {1, 0, 0, 0}};
    StoredValue odd = stored(L"C:\\a");
    // One byte less leaves half a character at the end.
    odd.data.pop_back();
    StoredValue cut_short = stored(L"C:\\a");
    // A character takes two bytes, so this puts a NUL between "C" and ":", with text still
    // following it.
    cut_short.data.insert(cut_short.data.begin() + 2, {0, 0});
    for (const StoredValue& value : {number, odd, cut_short}) {
        EXPECT_THROW(decode(value), UnreadablePath);
        EXPECT_THROW(add_entry(value, folder, same_ignoring_case), UnreadablePath);
        // Even with the flag that permits deletion, a value that cannot be read is refused rather
        // than deleted.
        EXPECT_THROW(remove_entry(value, folder, true, same_ignoring_case), UnreadablePath);
    }
}

TEST(UserPathTest, EntriesAreSplitAtSemicolonsOutsideQuotesKeepingEmptyOnes) {
    using Entries = std::vector<std::wstring_view>;
    // Empty text is one empty entry, not none: the entries are always one more than the semicolons
    // that split them.
    EXPECT_EQ(entries_of(L""), Entries{L""});
    EXPECT_EQ(entries_of(L"C:\\a;;D:\\b;"), (Entries{L"C:\\a", L"", L"D:\\b", L""}));
    // The quotes stay part of the entry here; folder_of is what takes them off.
    EXPECT_EQ(entries_of(L"\"C:\\a;b\";D:\\c"), (Entries{L"\"C:\\a;b\"", L"D:\\c"}));
}

TEST(UserPathTest, AnEntryNamesItsFolderWithoutQuotesOrTrailingSeparators) {
    // The separator stands inside the quotes, so it can only be trimmed once they are off.
    EXPECT_EQ(folder_of(L"\"C:\\Program Files\\x\\\""), L"C:\\Program Files\\x");
    EXPECT_EQ(folder_of(L"C:\\x\\\\"), L"C:\\x");
    EXPECT_EQ(folder_of(L"C:/x/"), L"C:/x");
    // A root keeps its separator, since "C:" alone means the current folder of that drive.
    EXPECT_EQ(folder_of(L"C:\\"), L"C:\\");
    EXPECT_EQ(folder_of(L"\\"), L"\\");
    EXPECT_EQ(folder_of(L""), L"");
}

// The user's PATH as it was before the installer added its folder: after the addition it is
// that value, a semicolon and the folder; after the removal it is that value again, byte for
// byte.
struct PathBefore {
    const char* name;
    // Empty optional: there is no value at all, which is not the same as a value with empty text.
    std::optional<StoredValue> value;
};

const PathBefore paths_before[] = {
    {"NoValue", std::nullopt},
    {"Empty", stored(L"")},
    {"EmptyWithoutItsNul", stored(L"", ValueKind::expandable_string, 0)},
    {"OneFolder", stored(L"C:\\Tools")},
    {"Of1000Characters", stored(path_of_length(1000))},
    {"Of1030Characters", stored(path_of_length(1030))},
    {"Of4000Characters", stored(path_of_length(4000))},
    {"Of60Entries", stored(path_of_entries(60))},
    {"PlainString", stored(L"C:\\Tools;D:\\bin", ValueKind::string)},
    {"EndingInASemicolon", stored(L"C:\\Tools;")},
    {"EmptyEntriesAndQuotes", stored(L";;\"C:\\a;b\";;D:\\c;")},
    {"TwoNulsAfterIt", stored(L"C:\\Tools", ValueKind::expandable_string, 2)},
};

class UserPathRoundTripTest : public ::testing::TestWithParam<PathBefore> {};

TEST_P(UserPathRoundTripTest, AddingKeepsTheValueBeforeTheFolderAndRemovingGivesItBack) {
    const auto& before = GetParam().value;
    const Edit added = add_entry(before, folder, same_ignoring_case);
    ASSERT_TRUE(added.value);
    if (before) {
        const PathValue read = decode(*before);
        EXPECT_EQ(added.outcome, Outcome::added);
        // Empty text gets the folder without a semicolon. Text ending in one still gets another:
        // "C:\Tools;" becomes "C:\Tools;;" and the folder, so that removal can give back the first
        // semicolon.
        EXPECT_EQ(added.value->text, read.text.empty() ? folder : read.text + L";" + folder);
        EXPECT_EQ(added.value->expandable, read.expandable);
        EXPECT_EQ(added.value->terminators, read.terminators);
    } else {
        EXPECT_EQ(added.outcome, Outcome::created);
        EXPECT_EQ(added.value->text, folder);
        EXPECT_TRUE(added.value->expandable);
    }

    // The uninstaller deletes the value only where the installer created it.
    const Edit removed = remove_entry(encode(*added.value), folder, !before, same_ignoring_case);
    if (before) {
        EXPECT_EQ(removed.outcome, Outcome::removed);
        ASSERT_TRUE(removed.value);
        // The bytes include the closing NULs, so their number must survive both edits too.
        EXPECT_EQ(encode(*removed.value).data, before->data);
        EXPECT_EQ(encode(*removed.value).kind, before->kind);
    } else {
        EXPECT_EQ(removed.outcome, Outcome::deleted);
        EXPECT_FALSE(removed.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UserPathRoundTripTest, ::testing::ValuesIn(paths_before),
                         CaseName());

TEST(UserPathTest, AFolderOnThePathAlreadyInAnyFormIsNotAddedAgain) {
    for (const std::wstring& value :
         {L"C:\\Tools;" + folder, folder + L"\\;C:\\Tools", L"\"" + folder + L"\"",
          std::wstring(L"c:\\users\\ann\\appdata\\local\\programs\\QUILLMERE\\BIN")}) {
        const Edit edit = add_entry(stored(value), folder, same_ignoring_case);
        EXPECT_EQ(edit.outcome, Outcome::unchanged);
        // An unchanged outcome carries no value, so there is nothing to write back.
        EXPECT_FALSE(edit.value);
    }
    // Neither is a folder that only begins or ends like it.
    EXPECT_EQ(add_entry(stored(folder + L"2;x" + folder), folder, same_ignoring_case).outcome,
              Outcome::added);
}

TEST(UserPathTest, RemovalTakesOutEveryEntryOfTheFolderAndKeepsTheOthersInOrder) {
    // Eight entries, three of them empty. The folder is there twice, once with a trailing
    // separator; taking both out leaves six, with the empty ones in place.
    const std::wstring value = L";C:\\a;" + folder + L";;\"C:\\x;y\";" + folder + L"\\;D:\\b;";
    const Edit edit = remove_entry(stored(value, ValueKind::string), folder, true, same_ignoring_case);
    EXPECT_EQ(edit.outcome, Outcome::removed);
    ASSERT_TRUE(edit.value);
    EXPECT_EQ(edit.value->text, L";C:\\a;;\"C:\\x;y\";D:\\b;");
    EXPECT_FALSE(edit.value->expandable);
}

TEST(UserPathTest, RemovalLeavesAValueWithoutTheFolderOrNoValueAlone) {
    EXPECT_EQ(remove_entry(std::nullopt, folder, true, same_ignoring_case).outcome,
              Outcome::unchanged);
    const Edit edit = remove_entry(stored(L"C:\\Tools;" + folder + L"2"), folder, true,
                                   same_ignoring_case);
    EXPECT_EQ(edit.outcome, Outcome::unchanged);
    EXPECT_FALSE(edit.value);
}

TEST(UserPathTest, AValueLeftEmptyIsDeletedOnlyWhereTheInstallerCreatedIt) {
    // The same bytes are edited twice in this test; only the flag decides between an empty value
    // and a deleted one.
    const Edit kept = remove_entry(stored(folder), folder, false, same_ignoring_case);
    EXPECT_EQ(kept.outcome, Outcome::removed);
    ASSERT_TRUE(kept.value);
    EXPECT_EQ(kept.value->text, L"");
    EXPECT_EQ(remove_entry(stored(folder), folder, true, same_ignoring_case).outcome,
              Outcome::deleted);
    // An entry the user added since keeps it.
    EXPECT_EQ(remove_entry(stored(folder + L";C:\\Tools"), folder, true, same_ignoring_case)
                  .value->text,
              L"C:\\Tools");
}

TEST(UserPathTest, AFolderWithASemicolonInItsNameIsAddedBetweenQuotes) {
    // Without quotes this would split into "C:\Apps" and "Tools\Quillmere\bin".
    const std::wstring odd = L"C:\\Apps;Tools\\Quillmere\\bin";
    const Edit added = add_entry(stored(L"C:\\a"), odd, same_ignoring_case);
    ASSERT_TRUE(added.value);
    EXPECT_EQ(added.value->text, L"C:\\a;\"" + odd + L"\"");
    EXPECT_EQ(remove_entry(encode(*added.value), odd, false, same_ignoring_case).value->text,
              L"C:\\a");
}

TEST(UserPathTest, AdditionThatWouldBeLongerThanAVariableMayBeIsRefused) {
    // Leaves room for exactly the semicolon and the folder, so the sum is longest_value itself,
    // which is still allowed; one character more is refused.
    const std::wstring longest = path_of_length(longest_value - folder.size() - 1);
    const Edit fits = add_entry(stored(longest), folder, same_ignoring_case);
    ASSERT_TRUE(fits.value);
    EXPECT_EQ(fits.value->text.size(), longest_value);
    EXPECT_THROW(add_entry(stored(longest + L"x"), folder, same_ignoring_case), UnreadablePath);
}

}  // namespace
}  // namespace quillmere::setup_support

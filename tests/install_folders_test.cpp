// The folders the Windows uninstaller removes (src/setup_support/folders.h): the install
// folder and those above it that the installer created, and nothing when the record does
// not fit the install folder.
#include "setup_support/folders.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace quillmere::setup_support {
namespace {

// Passed to folder_and_parents_up_to as its way of matching folder names. The lengths are compared
// first, so the loop can index b by a's size; case is folded one wchar_t at a time, by the C
// locale's rules.
bool same_ignoring_case(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

using Folders = std::vector<std::wstring>;

const std::wstring install = L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Quillmere";

TEST(InstallFoldersTest, AreTheInstallFolderAndItsParentsUpToTheHighestCreated) {
    EXPECT_EQ(folder_and_parents_up_to(install, install, same_ignoring_case), Folders{install});
    // The top differs in case and ends in a backslash, yet it matches; the results keep the
    // install folder's own spelling, deepest folder first.
    EXPECT_EQ(folder_and_parents_up_to(install, L"c:\\users\\ann\\appdata\\local\\PROGRAMS\\",
                                       same_ignoring_case),
              (Folders{install, L"C:\\Users\\Ann\\AppData\\Local\\Programs"}));
    // Here the install folder has the trailing backslash, and the result drops it.
    EXPECT_EQ(folder_and_parents_up_to(L"D:\\Apps\\Tools\\Quillmere\\", L"D:\\Apps", same_ignoring_case),
              (Folders{L"D:\\Apps\\Tools\\Quillmere", L"D:\\Apps\\Tools", L"D:\\Apps"}));
}

TEST(InstallFoldersTest, ARecordThatDoesNotFitTheInstallFolderRemovesNothing) {
    // In turn: empty, a parent's name cut short (Prog for Programs), another drive, a folder below
    // the install folder, and the drive's root with and without its backslash, refused although it
    // lies above.
    for (const std::wstring& top :
         {std::wstring(L""), std::wstring(L"C:\\Users\\Ann\\AppData\\Local\\Prog"),
          std::wstring(L"D:\\Programs"), install + L"\\bin", std::wstring(L"C:\\"),
          std::wstring(L"C:")})
        EXPECT_EQ(folder_and_parents_up_to(install, top, same_ignoring_case), Folders{})
            << std::string(top.begin(), top.end());
}

}  // namespace
}  // namespace quillmere::setup_support

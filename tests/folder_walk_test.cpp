// The PDFs under a folder, as a batch of an archive finds them: by extension in any case,
// each folder's names in byte order, links left alone unless followed, and a link back up
// walked once.
#include "conversion/platform/folder_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/platform/files.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Every entry the walk gives, as "relative" or "relative: error".
std::vector<std::string> walk(const fs::path& root, bool follow_links) {
    std::vector<std::string> found;
    PdfFolderWalk pdfs(root, follow_links);
    while (const auto entry = pdfs.next()) {
        EXPECT_EQ(entry->path, entry->relative.empty() ? root : root / entry->relative);
        found.push_back(path_to_utf8(entry->relative.generic_u8string()) +
                        (entry->error ? ": error" : ""));
    }
    return found;
}

// a/ b.PDF C.pdf c.txt d.pdf.bak x.Pdf z/ (z/e.pdf z/f/ (z/f/g.pdf)) .hidden.pdf (no two
// names alike but for case, for the file systems that take them for one)
void make_archive(const fs::path& root) {
    for (const char* folder : {"a", "z/f"})
        fs::create_directories(root / folder);
    for (const char* file :
         {"b.PDF", "C.pdf", "c.txt", "d.pdf.bak", "x.Pdf", "z/e.pdf", "z/f/g.pdf", ".hidden.pdf"})
        testing::write_bytes(root / file, "%PDF-1.4");
}

TEST(PdfFolderWalkTest, FindsEveryPdfByItsExtensionInAStableOrder) {
    testing::TempDir dir;
    make_archive(dir.path());
    // Byte order: '.' before upper case before lower case; a folder's PDFs where its name
    // sorts.
    const std::vector<std::string> expected = {".hidden.pdf", "C.pdf", "b.PDF", "x.Pdf",
                                               "z/e.pdf", "z/f/g.pdf"};
    EXPECT_EQ(walk(dir.path(), false), expected);
    EXPECT_EQ(walk(dir.path(), true), expected);
}

TEST(PdfFolderWalkTest, FolderWithoutPdfsOrMissingGivesNoneOrItsError) {
    testing::TempDir dir;
    fs::create_directories(dir / "empty" / "deeper");
    EXPECT_EQ(walk(dir / "empty", false), std::vector<std::string>{});
    EXPECT_EQ(walk(dir / "missing", false), std::vector<std::string>{": error"});
}

TEST(PdfFolderWalkTest, LinksAreFollowedOnlyWhenAskedAndALinkBackUpOnce) {
    testing::TempDir dir;
    const fs::path root = dir / "archive";
    make_archive(root);
    testing::write_bytes(dir / "outside.pdf", "%PDF-1.4");
    try {
        fs::create_symlink(dir / "outside.pdf", root / "linked.pdf");
    } catch (const fs::filesystem_error& error) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.what();
    }
    fs::create_symlink(root / "z", root / "m");  // a second way into z
    fs::create_symlink(root, root / "z" / "up");  // back up to the top
    fs::create_symlink(root / "nothing.pdf", root / "dangling.pdf");
    EXPECT_EQ(walk(root, false), (std::vector<std::string>{".hidden.pdf", "C.pdf", "b.PDF",
                                                           "x.Pdf", "z/e.pdf", "z/f/g.pdf"}));
    EXPECT_EQ(walk(root, true),
              (std::vector<std::string>{".hidden.pdf", "C.pdf", "b.PDF", "linked.pdf",
                                        "m/e.pdf", "m/f/g.pdf", "x.Pdf", "z/e.pdf", "z/f/g.pdf"}));
}
}  // namespace
}  // namespace quillmere

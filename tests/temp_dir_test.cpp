// The tests' fresh folders leave nothing behind, on Windows too, where a read-only file
// cannot be removed as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

TEST(TempDirTest, IsRemovedWithTheReadOnlyFilesAndFoldersInIt) {
    fs::path removed;
    {
        testing::TempDir dir;
        removed = dir.path();
        fs::create_directories(dir / "out" / "inner");
        testing::write_bytes(dir / "good.pdf", "input");
        testing::write_bytes(dir / "out" / "first.docx", "document");
        testing::write_bytes(dir / "out" / "inner" / "notes.txt", "text");
        const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        for (const fs::path& file :
             {dir / "good.pdf", dir / "out" / "first.docx", dir / "out" / "inner" / "notes.txt"})
            fs::permissions(file, read_only);
        fs::permissions(dir / "out" / "inner", read_only | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(removed));
}

}  // namespace
}  // namespace quillmere

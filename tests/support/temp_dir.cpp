// A fresh folder under the system's temporary folder, removed with its contents.
#include "support/temp_dir.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "conversion/platform/files.h"
#include "support/special_files.h"

namespace quillmere::testing {

TempDir::TempDir() {
    std::random_device random;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() /
                ("quillmere-test-" + std::to_string(random()) + std::to_string(random()));
        // False means the folder already exists, perhaps another test's, so new numbers are drawn;
        // any other failure throws and ends the loop.
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir() {
    // In the form the system takes as it is: on Windows a test's file named "con.pdf" or
    // "x.pdf." is then that file, not the console or x.pdf, which every step below would
    // otherwise open (and wait on the console for).
    const std::filesystem::path root = verbatim(path_);
    std::error_code failed;
    std::filesystem::remove_all(root, failed);
    if (!failed)
        return;
    // Windows removes no read-only file (and POSIX nothing from a folder that may not be
    // written): what a test left read-only is made writable, and removed then. Links are
    // left as they are, as making one writable would make its target so.
    try {
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_symlink())
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
        }
    } catch (const std::filesystem::filesystem_error&) {
        // Removed as far as it can be.
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::vector<std::string> TempDir::entries() const {
    return entries_of(path_);
}

std::vector<std::string> entries_of(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(path_to_utf8(entry.path().filename()));
    }
    // Directory iteration has no specified order, so tests could not compare the lists without
    // this.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path inside(const std::filesystem::path& folder, const std::string& name) {
    return path_from_utf8(path_to_utf8(folder) + "/" + name).make_preferred();
}

}  // namespace quillmere::testing

// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

    // The names of the entries directly inside, sorted.
    std::vector<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

// The names of the entries directly inside `dir`, sorted.
std::vector<std::string> entries_of(const std::filesystem::path& dir);

// The path of the entry named `name` (UTF-8) in `folder`, joined as text: a name that starts
// with a drive ("c:escaped.pdf") stays a name in the folder on Windows, where joining paths
// would make it a path on that drive.
std::filesystem::path inside(const std::filesystem::path& folder, const std::string& name);

}  // namespace quillmere::testing

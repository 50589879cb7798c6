// A file written a line at a time for programs to read while it grows (a batch's report):
// each line reaches the file in one write at its end, so that a run killed at any moment
// leaves only whole lines.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillmere {

class LineFile {
  public:
    // Creates the file, or empties the one there. Throws std::system_error naming nothing
    // but the system's error; the caller words it with the path.
    explicit LineFile(const std::filesystem::path& path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Appends `line` and a line feed in one write. Throws std::system_error when the file
    // cannot take it (a full disk); what the file holds then ends with the lines before.
    void append(std::string_view line);

  private:
    int descriptor_ = -1;
};

}  // namespace quillmere

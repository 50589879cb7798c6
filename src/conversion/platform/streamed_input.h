// The platform seam for a file read once from its start to its end, piece by piece, as a
// list of names is read: a file on a disk, a pipe (`--files-from <(find ...)`), a device, or
// standard input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillmere {

class StreamedInput {
  public:
    // Opens `path` for reading, or takes standard input for "-" (left open when this goes).
    // Throws a SystemFailure (open_file) with the path and the system's code; a folder fails
    // as read_file with EISDIR, here or at the first read.
    explicit StreamedInput(const std::filesystem::path& path);
    ~StreamedInput();
    StreamedInput(const StreamedInput&) = delete;
    StreamedInput& operator=(const StreamedInput&) = delete;

    // Whether this reads standard input ("-").
    bool is_standard_input() const { return !owned_; }

    // Reads up to `size` bytes into `data`, waiting for at least one unless the input has
    // ended; returns how many, 0 at its end. Throws a SystemFailure (read_file, or
    // read_standard_input) with the system's code.
    std::size_t read(char* data, std::size_t size);

  private:
    std::filesystem::path path_;  // empty for standard input
    int descriptor_ = -1;
    bool owned_ = false;
};

}  // namespace quillmere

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
    // Throws a ConversionError (input_file) "Cannot open {path}: {the system's words}"; a
    // folder fails as "Cannot read {path}: Is a directory", here or at the first read.
    explicit StreamedInput(const std::filesystem::path& path);
    ~StreamedInput();
    StreamedInput(const StreamedInput&) = delete;
    StreamedInput& operator=(const StreamedInput&) = delete;

    // What messages call it: its path, or "standard input".
    const std::string& name() const { return name_; }

    // Reads up to `size` bytes into `data`, waiting for at least one unless the input has
    // ended; returns how many, 0 at its end. Throws a ConversionError (input_file) "Cannot
    // read {name}: {the system's words}".
    std::size_t read(char* data, std::size_t size);

  private:
    std::string name_;
    int descriptor_ = -1;
    bool owned_ = false;
};

}  // namespace quillmere

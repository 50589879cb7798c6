// The thin platform seam for files and the console: everything that needs an operating
// system call of its own lives behind these functions.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillmere {

// The path as UTF-8 text, for messages and console lines.
std::string path_to_utf8(const std::filesystem::path& path);

// A file open for reading, closed when this goes (unless its descriptor was released).
// Opening fails with std::runtime_error whose message names the path and gives the
// operating system's own description, for example
// "Cannot open /tmp/a.pdf: No such file or directory".
class InputFile {
  public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `count` bytes from the start of the file.
    std::string head(std::size_t count) const;

    // Hands the open descriptor over to a reader that closes it itself.
    int release();

  private:
    std::filesystem::path path_;
    int descriptor_;
};

// Replaces `target` so that it either keeps what it held or holds a complete new file:
// `write` fills a new empty temporary file beside the target (replacing that file is
// fine), which is then flushed to disk and renamed over the target. A file being replaced
// passes its permission bits on to the new one. A failure that `write` throws as
// std::runtime_error becomes "Cannot write {target}: {its message}"; on any failure the
// temporary file is removed and the target is untouched.
void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path&)>& write);

// Makes writing to a closed pipe an ordinary write error instead of the end of the process.
void ignore_broken_pipe_signal();

}  // namespace quillmere

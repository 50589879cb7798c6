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
// passes its permission bits on to the new one. What a plain write would refuse is refused:
// a folder, or a file this user may not write. A symbolic link at the target is followed,
// through chains of links, and the file it finally names is replaced (or created) in its own
// folder; the links stay. A failure that `write` throws as std::runtime_error becomes
// "Cannot write {target}: {its message}"; on any failure the temporary file is removed and
// the target is untouched.
void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path&)>& write);

// Which of the standard streams were closed when the program started.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens the null device on each of standard input, output and error that is closed (on
// Windows, that leads nowhere, as in a program without a console), so that no file the
// program opens later can take its place. Called first thing by every program.
ClosedStandardStreams open_null_device_on_closed_standard_streams();

// Makes writing to a closed pipe an ordinary write error instead of the end of the process.
void ignore_broken_pipe_signal();

}  // namespace quillmere

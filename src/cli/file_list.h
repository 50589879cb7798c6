// The lists of files that `quillmere-convert --files-from` reads: names of any number, with
// no command line to hold them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillmere {

// A list that cannot be read, or is not a list of names: what() says so, naming the list.
class FileListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How the names of a list are separated.
enum class ListSeparator {
    line,  // one name a line, LF or CRLF, in UTF-8 (a byte-order mark at the start left out)
    null,  // each name ended by a NUL byte, as `find -print0` writes them, taken as it is
};

// The names that the list at `list` holds ("-": standard input), one at a time in their
// order, as they are: relative to the working folder, spaces at either end kept, no
// wildcard expanded. Empty names (an empty line, the NUL after the last name) name no file
// and are left out. The list is read piece by piece: what it holds at once beyond the name
// handed out is one piece and the names in it. `next` throws FileListError when the list
// cannot be read, or when a name cannot be one: a line with a NUL byte in it (a list
// written for --null), a list in UTF-16, a name that is not UTF-8 where file names are
// UTF-16 (Windows).
class FileListReader {
  public:
    FileListReader(const std::filesystem::path& list, ListSeparator separator);
    ~FileListReader();
    FileListReader(const FileListReader&) = delete;
    FileListReader& operator=(const FileListReader&) = delete;

    std::optional<std::filesystem::path> next();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillmere

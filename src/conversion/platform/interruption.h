// What an interruption (Ctrl+C or Ctrl+\ at the terminal, a kill, the terminal closing)
// leaves behind: nothing of the program's own. A save in progress lists its temporary file
// here for as long as the file has a name; when the program is interrupted, the files listed
// are removed before it ends.
#pragma once

#include <filesystem>

namespace quillmere {

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT (Windows: Ctrl+C, Ctrl+Break, the console
// closing) remove the temporary files of saves in progress and end the program at once,
// with the exit status 128 + the signal's number (Windows: 130). A document being saved
// keeps what it held; the readers end with the program that started them.
void clean_up_on_interruption();

// A temporary file's name, on the list while this lives. Should the list be full (more
// saves at once than it holds), the name is not listed.
class ListedTemporaryFile {
  public:
    explicit ListedTemporaryFile(const std::filesystem::path& path);
    ~ListedTemporaryFile();
    ListedTemporaryFile(const ListedTemporaryFile&) = delete;
    ListedTemporaryFile& operator=(const ListedTemporaryFile&) = delete;

  private:
    int slot_;
};

}  // namespace quillmere

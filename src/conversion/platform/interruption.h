// What an interruption (Ctrl+C or Ctrl+\ at the terminal, a kill, the terminal closing)
// leaves behind: nothing of the program's own. A save in progress lists its temporary file
// here for as long as the file has a name; when the program is interrupted, the files listed
// are removed before it ends. (On Windows a save's temporary file goes by itself when the
// program ends, however it ends, but for the moment it takes the document's place, which an
// interruption waits for: InterruptionHeldOff.)
#pragma once

#include <filesystem>

namespace quillmere {

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT (Windows: Ctrl+C, Ctrl+Break, the console
// closing, logging off, shutting down) remove the temporary files of saves in progress and
// end the program at once, with the exit status 128 + the signal's number (Windows: 130). A document being saved
// keeps what it held; the readers end with the program that started them.
void clean_up_on_interruption();

// A step that an interruption must not cut in two, such as a save putting its file in the
// document's place: while this lives, the end that an interruption brings waits for it
// (Windows, where the handler runs on a thread of its own, and waits two seconds at most).
// POSIX holds nothing off, as a signal handler cannot wait for the thread it interrupted.
// An interruption that began before this was made is not held off: interrupted() then says
// that the step must not begin, as the program is ending.
class InterruptionHeldOff {
  public:
    InterruptionHeldOff();
    ~InterruptionHeldOff();
    InterruptionHeldOff(const InterruptionHeldOff&) = delete;
    InterruptionHeldOff& operator=(const InterruptionHeldOff&) = delete;

    bool interrupted() const { return interrupted_; }

  private:
    bool interrupted_;
};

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

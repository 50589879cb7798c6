// The platform seam for files: opening the input PDF and replacing the output document
// atomically. Failures are SystemFailures: what the system refused, with its own error code
// and the facts it gave, which the failure catalogue words (failures::worded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "conversion/model/system_failure.h"

namespace quillmere {

// The path as UTF-8 text, for messages and console lines.
std::string path_to_utf8(const std::filesystem::path& path);

// The path that UTF-8 text names (a command-line argument, a frame's file name). Never
// std::filesystem::path(std::string), which reads the text in the ANSI code page on Windows.
std::filesystem::path path_from_utf8(std::string_view text);

// The name under which opening `path` finds its file: on Windows its last part without the
// dots and spaces it ends in, which Windows drops ("x.pdf." opens x.pdf, "notes ." opens
// notes), unless the path has the form \\?\ that Windows takes as it is; elsewhere its last
// part as it is.
std::filesystem::path file_name_as_opened(const std::filesystem::path& path);

// What Windows finds wrong with `name` as the name of a file (none when nothing): one of the
// characters < > : " / \ | ? * (the character ":") or a control character, a dot or a space
// at its end, which Windows drops, or the name of a device, whatever extensions follow it and
// in any case: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 and COM¹ to LPT³ ("con.docx",
// "Nul.tar.docx" and "com1 .docx" give the device CON, NUL and COM1). The same on every
// system: FAT's folders keep these rules on Linux too, but for the devices' names, which
// `devices` false leaves out.
std::optional<NameProblem> windows_name_problem(const std::filesystem::path& name,
                                                bool devices = true);

// Why this system lets no file in a folder have the name `name` (none when it does): on
// Windows any windows_name_problem; elsewhere every name may be given here, though a folder's
// file system may still refuse one (FAT's, see replace_file_atomically).
std::optional<NameProblem> name_refusal(const std::filesystem::path& name);

// What tells one version of a file from another: its size, the times of its last write and
// of its last change of any kind, and its number of names.
struct FileState {
    std::uint64_t size = 0;
    std::int64_t written = 0;  // in the system's own units
    std::int64_t changed = 0;
    std::uint64_t names = 0;

    // Whether the file may hold other bytes than when `before` was taken: its size or its
    // write time differ, or its change time does while its names stayed the same (a rename
    // over it, or its removal, changes that time too, but not its bytes).
    bool written_since(const FileState& before) const {
        return size != before.size || written != before.written ||
               (names == before.names && changed != before.changed);
    }
};

// A file open for reading, closed when this goes (unless its descriptor was released).
// Opening fails with a SystemFailure (open_file) with the path and the system's code, which
// the catalogue words "Cannot open /tmp/a.pdf: No such file or directory"; what is no file
// on a disk fails as read_file, a folder with EISDIR and anything else saying what it is.
// On Windows the file may not be written, renamed or removed while it is open here; one that
// another program holds open for writing fails saying so (open_in_another_program), and a
// name Windows does not allow with its name_refusal (name_not_allowed).
class InputFile {
  public:
    explicit InputFile(const std::filesystem::path& path);
    // A file that this process was given open as `descriptor`; `path` names it in messages.
    InputFile(int descriptor, const std::filesystem::path& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The open descriptor, for handing down to a child process; still owned here.
    int descriptor() const { return descriptor_; }

    // Up to `count` bytes from the start of the file.
    std::string head(std::size_t count) const;

    // The open file's state now: comparing it with an earlier one tells whether the file was
    // written meanwhile, in place or not.
    FileState state() const;

    // Hands the open descriptor over to a reader that closes it itself.
    int release();

  private:
    std::filesystem::path path_;
    int descriptor_;
};

// The whole of an open file mapped into memory, read-only: the pages come from the
// operating system's cache as they are touched, with no copy and no read calls. A file
// shortened by someone else while it is mapped ends the process (SIGBUS), which only the
// reader program risks. Failures are SystemFailures (read_file) with the path.
class MappedFile {
  public:
    explicit MappedFile(const InputFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Lets the system take back the mapped pages this process has touched (they come back
    // from the file's cache when read again), so that a file read part by part does not
    // stay in this process's resident memory whole.
    void release_resident_pages() const;

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
#ifdef _WIN32
    void* mapping_ = nullptr;
#endif
};

// Whether `a` and `b` name one existing file, links followed, as the system tells files
// apart: the same device and file number (Windows: the same volume and file index).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// What tells one existing file from every other, as same_file compares them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names, links followed; none when nothing is there (or it
// cannot be looked at).
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

// Whether the file system takes names in `folder` that differ in case only for one name, as
// FAT, exFAT, NTFS, APFS (as it is usually formatted) and ext4 folders made to ignore case
// do: "Report.docx" and "report.docx" are then one file. The folder is asked: a file of a
// short hidden name is made there, looked up by that name in upper case, and removed (an
// interruption meanwhile removes it too). Windows: every folder. True where it cannot be
// told, such as a folder that is missing or may not be written.
bool folder_folds_case(const std::filesystem::path& folder);

// The file that a save to `target` (replace_file_atomically) writes, as an absolute path
// free of links: symbolic links at the target followed to the file they finally name, which
// need not exist. Two saves write one file when these are equal.
std::filesystem::path file_written_for(const std::filesystem::path& target);

// Writes bytes of a new file, in order; throws a SystemFailure (write_file) when they cannot
// be written.
using WriteBytes = std::function<void(std::string_view bytes)>;

// Replaces `target` so that it either keeps what it held or holds a complete new file:
// `write` gives the new file's bytes, which go into a new file beside the target (without a
// name until it is complete, where the system allows it), then flushed to disk and put in
// the target's place in one step. A file being replaced passes its permission bits on to
// the new one, where the file system keeps such bits (FAT and exFAT keep none); on Windows
// its attributes (hidden, archive, not indexed), and the new file, hidden while it is
// written, is one that Windows removes when its last handle closes, however the program
// ends, until it takes the target's place. What a plain write would refuse is refused: a
// folder, a file this user may not write (on Windows the read-only attribute: read_only),
// and on Windows a file that another program holds open (open_in_another_program) or a name
// that name_refusal refuses (name_not_allowed). A symbolic link at the target is followed,
// through chains of links, and the file it finally names is replaced (or created) in its own
// folder; the links stay.
// Failures are SystemFailures (write_file) with the target, the catalogue's "Cannot write
// {target}: {reason}": a std::runtime_error that `write` throws gives its message as the
// system's own words (described), and a name that FAT forbids (windows_name_problem but for
// devices), refused by the file system, is name_not_allowed_by_file_system; on any failure
// the target is untouched and no new file is left. An interruption
// (clean_up_on_interruption) leaves none either.
// Once it returns, the new file's bytes and its name are on disk (flush_names_in).
void replace_file_atomically(const std::filesystem::path& target,
                             const std::function<void(const WriteBytes&)>& write);

// replace_file_atomically in steps, so that files written close together can be put in
// place and made durable in one round while others are being written: a new file for
// `target`, checked and written whole as replace_file_atomically does (failing as it does),
// not yet in the target's place. Destroyed before it is put there, it leaves the target as it
// was and no new file.
class WrittenFile {
  public:
    WrittenFile(const std::filesystem::path& target,
                const std::function<void(const WriteBytes&)>& write);
    ~WrittenFile();
    WrittenFile(WrittenFile&& other) noexcept;
    WrittenFile& operator=(WrittenFile&& other) noexcept;
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    // Has the system begin writing the new file's bytes to disk, without waiting for them:
    // files that begin so together are then flushed for much the cost of one (Linux; a
    // hint, nothing elsewhere).
    void start_flushing();

    // Flushes the new file's bytes to disk, then puts it in the target's place in one step
    // (failing as replace_file_atomically does). Its name is on disk once its folder's names
    // are flushed (flush_names_in).
    void put_in_place();

    // The folder that the new file's name goes into (links at the target followed).
    const std::filesystem::path& folder() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Flushes to disk the names of the files that put_in_place put into `folder`, all of them in
// one call; the system's code when it fails (none: done, or the file system keeps no way
// to do it, or this user may not open the folder, where nothing more can be done).
// Windows: nothing to do here, see the Windows branch.
std::error_code flush_names_in(const std::filesystem::path& folder);

// Tells `listener` (none: nobody) of each flush to disk that a save makes, as it returns:
// the file's bytes (with the path it is saved at) and a folder's names (with the folder).
// For tests of the order of flushes and reports; on any thread, one at a time.
using FlushListener = std::function<void(const std::filesystem::path& flushed)>;
void listen_to_flushes(FlushListener listener);

}  // namespace quillmere

// What the system refused, as the system tells it: the operation, what it was done to, the
// system's own error code (an errno value, or a Windows error the platform seam has no errno
// value for), and any neutral fact beside it. The platform seam throws these and words
// nothing; the failure catalogue (failure_catalogue.h) gives the words a user reads.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace quillmere {

// What was being done when the system refused.
enum class SystemOperation {
    open_file,  // opening a file to read it
    read_file,  // reading a file, or finding it is no file to read
    read_standard_input,
    write_file,  // saving a document in a file's place
    write_standard_output,
    list_folder,     // listing a folder's files for a pattern
    expand_pattern,  // a pattern of the command line that stands for no file
    load_library,    // a library loaded while the program runs
    find_function,   // a function a loaded library lacks
    start_program,
    read_from_program,
    limit_memory,  // holding this process to a memory budget
};

// What an open file turned out to be when it is no file on a disk (a folder is the system's
// own EISDIR).
enum class FileKind {
    named_pipe,
    socket,
    character_device,
    block_device,
    pipe,    // Windows: a pipe of any kind
    device,  // Windows: a console, a printer or the like
    other,
};

// What Windows finds wrong with a name of a file.
struct NameProblem {
    enum class Kind { control_character, character, device, ends_in_dot, ends_in_space };
    Kind kind = Kind::control_character;
    std::string subject;  // the character (":"), or the device in upper case ("CON", "COM1")

    bool operator==(const NameProblem&) const = default;
};

// A fact the system gave beside its error code, or instead of one.
struct SystemFact {
    enum class Kind {
        none,                             // the error code says it all
        open_in_another_program,          // a sharing or lock violation (Windows)
        read_only,                        // the file's read-only attribute (Windows)
        not_a_file,                       // what it is instead: `file_kind`
        name_not_allowed,                 // by the system (Windows): `name`
        name_not_allowed_by_file_system,  // by the folder's file system (FAT): `name`
        interrupted,                      // the program was interrupted before the step
        no_match,                         // a pattern that matches no file's name
        only_hidden_match,                // one that matches hidden and system files' alone
        wildcard_in_folder,               // a wildcard before the last part of a pattern
        missing_function,                 // the function's name: `text`
        described,                        // the system's or a library's own words: `text`
    };
    Kind kind = Kind::none;
    FileKind file_kind = FileKind::other;
    NameProblem name;
    std::string text;
};

class SystemFailure : public std::system_error {
  public:
    // `path` is the file, folder, pattern, library or program (empty for the standard
    // streams and this process); `code` is empty where the system gave a fact alone.
    SystemFailure(SystemOperation operation, std::filesystem::path path, std::error_code code,
                  SystemFact fact = {});
    SystemFailure(SystemOperation operation, std::filesystem::path path, SystemFact fact);

    SystemOperation operation() const { return operation_; }
    const std::filesystem::path& path() const { return path_; }
    const SystemFact& fact() const { return fact_; }

  private:
    SystemOperation operation_;
    std::filesystem::path path_;
    SystemFact fact_;
};

// The code of an errno value.
inline std::error_code errno_code(int error) {
    return {error, std::generic_category()};
}

}  // namespace quillmere

// The words a system gives for what the tests provoke, as the program passes them on. They
// differ between systems: in the words themselves ("File name too long" on Linux,
// "Filename too long" on Windows), and in the case the system reports.
#pragma once

#include <string>
#include <system_error>

namespace quillmere::testing {

// The system's description of an errno value, as the program words a file's failure.
inline std::string system_words(std::errc error) {
    return std::generic_category().message(static_cast<int>(error));
}

// What the system says of a path that leads through a file ("a.txt/b.pdf"): "Not a
// directory" on POSIX; Windows reports such a path as one that does not exist.
std::string path_through_a_file_words();

// What a save says of a document the user may not write: "Permission denied" on POSIX,
// "it is read-only" on Windows, where the read-only attribute says so.
std::string read_only_document_words();

// What a document's name that Windows does not allow gives, `why` being "CON is reserved
// for a device" or "it holds the character |": on Windows the failure's words; elsewhere ""
// (the name is an ordinary one).
std::string windows_refusal_words(const std::string& why);

}  // namespace quillmere::testing

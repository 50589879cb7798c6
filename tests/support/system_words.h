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

}  // namespace quillmere::testing

/*
 * Gives the words expected on Windows: one from the errno messages, the others fixed text, with
 * `why` set into the refusal.
 */
#include "support/system_words.h"

namespace quillmere::testing {

std::string path_through_a_file_words() {
    return system_words(std::errc::no_such_file_or_directory);
}

std::string read_only_document_words() {
    return "it is read-only";
}

std::string windows_refusal_words(const std::string& why) {
    return "Windows does not allow this name (" + why + "); rename the PDF";
}

}  // namespace quillmere::testing
